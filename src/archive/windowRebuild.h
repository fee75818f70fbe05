#pragma once
// The window that stands on the screen while the messenger repairs its stores at start-up: a
// busy wheel and "Rebuilding your Quillet messages....". It does nothing by itself; the repair
// tells it its progress every few files (progress), and it keeps drawing meanwhile. Main thread
// only.
#include <QLabel>
#include <QProgressBar>
#include <QWidget>
#include <cstdint>

namespace quillet {

class windowRebuild : public QWidget {
 public:
  windowRebuild();

  // The repair has checked `checked` files: the window shows it and draws, without taking the
  // user's input, which waits until the stores are open.
  void progress(int32_t checked);

  QLabel* Canvas1 = nullptr;
  QLabel* StaticText1 = nullptr;
  QProgressBar* ProgressWheel1 = nullptr;
  int32_t checkedFiles = 0;
};

}  // namespace quillet
