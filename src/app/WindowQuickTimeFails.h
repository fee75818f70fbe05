#pragma once
// The notice, shown once on the first launch, that sound files other than the program's own
// cannot be played here. Its link-like label opens the web page named by the notice in the
// user's browser and leaves the notice open.
#include <QLabel>
#include <QUrl>
#include <QWidget>
#include <functional>

namespace quillet {

class WindowQuickTimeFails : public QWidget {
 public:
  explicit WindowQuickTimeFails(QWidget* parent = nullptr);

  // The one notice, made when there is none; it goes when closed.
  static WindowQuickTimeFails& instance();

  bool quickTime_lbl_MouseDown(int x, int y);

  QLabel* explanation_lbl;
  QLabel* Canvas1;
  QLabel* quickTime_lbl;

  // Opens a web page; QDesktopServices by default, a fake in tests.
  static std::function<void(const QUrl&)>& openUrl();
  static QUrl downloadPage();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace quillet
