#pragma once
// The small arrow at the left end of the quick-reply bar: it points right while the bar is
// hidden and down while it shows, and a click on it (press and release on the arrow) asks the
// window to show or hide the bar. It takes no focus.
#include <QWidget>

namespace quillet {

class zbDisclosure : public QWidget {
  Q_OBJECT
 public:
  explicit zbDisclosure(QWidget* parent = nullptr);
  // 0 pointing right, 3 pointing down.
  int facing() const { return myFacing; }
  void setFacing(int facing);

 signals:
  void clicked();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  int myFacing = 0;
  bool pressed = false;
};

}  // namespace quillet
