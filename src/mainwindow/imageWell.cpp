/*
 * Draws a framed picture and passes left-button events on to a client. setImage only stores the
 * picture and asks for a repaint; paintEvent does the drawing later. Other buttons go to QWidget's
 * handlers, which let the parent have them, and without a client a left-button event is still
 * accepted but has no effect.
 */
#include "mainwindow/imageWell.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionFrame>

#include "core/betaStuff.h"
#include "mainwindow/imageWellClient.h"

namespace quillet {

imageWell::imageWell(QWidget* parent) : QWidget(parent) {
  setFocusPolicy(Qt::NoFocus);
  // Its size is the program's to set, never bounded by a hint; and the window's layout places
  // it while hidden too, so that it shows at its place.
  QSizePolicy policy(QSizePolicy::Ignored, QSizePolicy::Ignored);
  policy.setRetainSizeWhenHidden(true);
  setSizePolicy(policy);
}

void imageWell::setImage(const QImage& newPicture) {
  picture = newPicture;
  update();
}

void imageWell::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  QStyleOptionFrame frame;
  frame.initFrom(this);
  frame.lineWidth = 1;
  frame.state |= QStyle::State_Sunken;
  style()->drawPrimitive(QStyle::PE_Frame, &frame, &painter, this);
  if (picture.isNull()) return;
  // A 32-pixel picture in a 48-pixel well starts at 8. A larger one gets a negative start and is
  // cut at both sides; it is never scaled.
  const QPoint at((width() - picture.width()) / 2, (height() - picture.height()) / 2);
  painter.drawImage(at, picture);
}

void imageWell::mousePressEvent(QMouseEvent* event) {
  betaStuff::guarded([&] {
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    // Accepting the press makes Qt send the following moves and the release here, even from
    // outside the well, so a client may get points beyond its edges.
    event->accept();
    if (client) client->imageWellPressed(event->position().toPoint());
  });
}

void imageWell::mouseMoveEvent(QMouseEvent* event) {
  betaStuff::guarded([&] {
    // A move event's button() is always NoButton; the buttons held down are in buttons().
    if (!(event->buttons() & Qt::LeftButton)) return QWidget::mouseMoveEvent(event);
    event->accept();
    if (client) client->imageWellMoved(event->position().toPoint());
  });
}

void imageWell::mouseReleaseEvent(QMouseEvent* event) {
  betaStuff::guarded([&] {
    if (event->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(event);
    event->accept();
    if (client) client->imageWellReleased(event->position().toPoint());
  });
}

}  // namespace quillet
