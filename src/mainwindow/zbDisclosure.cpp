/*
 * Draws the arrow in the current style and turns a left press and release into one clicked signal.
 */
#include "mainwindow/zbDisclosure.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyleOption>

namespace quillet {

zbDisclosure::zbDisclosure(QWidget* parent) : QWidget(parent) { setFocusPolicy(Qt::NoFocus); }

void zbDisclosure::setFacing(int facing) {
  myFacing = facing;
  update();
}

void zbDisclosure::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  QStyleOption option;
  option.initFrom(this);
  // Any facing other than 3 is drawn pointing right.
  style()->drawPrimitive(
      myFacing == 3 ? QStyle::PE_IndicatorArrowDown : QStyle::PE_IndicatorArrowRight, &option,
      &painter, this);
}

void zbDisclosure::mousePressEvent(QMouseEvent* event) {
  pressed = event->button() == Qt::LeftButton;
  event->accept();
}

void zbDisclosure::mouseReleaseEvent(QMouseEvent* event) {
  // A press that is dragged off the arrow before release does not count.
  const bool click = pressed && rect().contains(event->position().toPoint());
  // Reset before the signal, so slots run with the press already finished.
  pressed = false;
  event->accept();
  if (click) emit clicked();
}

}  // namespace quillet
