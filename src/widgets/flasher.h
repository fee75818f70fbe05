#pragma once
// Blinks a picture in a label: one second on, one second off, from start until stop. The label
// is hidden while the flasher is stopped.
#include <QLabel>
#include <QPixmap>
#include <QPointer>
#include <QTimer>
#include <cstdint>

namespace quillet {

class flasher : public QTimer {
 public:
  flasher(QLabel* canvas, const QPixmap& picture);
  void start();
  void stop();
  // One tick: the picture goes on when off, off when on.
  void Action();

  QPointer<QLabel> pic;
  int32_t state = 0;  // 0 off, 1 on

 protected:
  QPixmap theGraphic;
};

}  // namespace quillet
