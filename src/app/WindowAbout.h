#pragma once
// The about box: a borderless box with the program's picture, its logo, its version and a strip
// for the credits line. A click anywhere closes it. Opened with Alt (Option) held, it comes to
// life: the credits scroll through the strip and the logo bounces around the box.
#include <QDialog>
#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <cstdint>

namespace quillet {

class WindowAbout : public QDialog {
 public:
  explicit WindowAbout(QWidget* parent = nullptr);

  // The one box, made when there is none; it goes when closed.
  static WindowAbout& instance();

  // Shows "v" and the program's version, then the box, modally.
  void init();

  void Event_Open();
  bool Event_MouseDown(int x, int y);
  void Canvas2_Open();
  void Timer1_Action();

  int32_t x = 0;
  int32_t theStringLength = 0;
  QString theString;
  double dx = 1.0;
  double dr = 0.5;
  double dy = 1.0;

  QLabel* Canvas1;
  QLabel* version;
  QTimer Timer1;
  QLabel* logo;
  QWidget* Canvas2;

 protected:
  void showEvent(QShowEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Canvas2_Paint(QPainter& g);
  // The logo's place as it moves, kept in fractions so that slow steps add up.
  double logoTop = 23;
  double logoLeft = 81;
};

}  // namespace quillet
