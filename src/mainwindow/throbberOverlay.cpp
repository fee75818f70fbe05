/*
 * Keeps a see-through child widget sized to its parent control and paints a rounded outline on it.
 * Resizes of the control arrive through an event filter; a new colour only schedules the repaint.
 */
#include "mainwindow/throbberOverlay.h"

#include <QEvent>
#include <QPainter>

namespace quillet {

throbberOverlay::throbberOverlay(QWidget* control) : QWidget(control) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setAttribute(Qt::WA_NoSystemBackground);
  setFocusPolicy(Qt::NoFocus);
  setGeometry(control->rect());
  control->installEventFilter(this);
}

void throbberOverlay::setOutlineColor(const QColor& newColor) {
  // Comes before the early return, so the size is matched even when the colour stays the same.
  if (parentWidget() && geometry() != parentWidget()->rect()) setGeometry(parentWidget()->rect());
  if (newColor == color) return;
  color = newColor;
  update();
}

QRect throbberOverlay::outlineRect() const {
  // A control of 100 by 40 gives a rectangle at (1, 1), 98 by 38.
  return (parentWidget() ? parentWidget()->rect() : rect()).adjusted(1, 1, -1, -1);
}

bool throbberOverlay::eventFilter(QObject* watched, QEvent* event) {
  if (watched == parentWidget() && event->type() == QEvent::Resize) {
    setGeometry(parentWidget()->rect());
    raise();
  }
  return QWidget::eventFilter(watched, event);
}

void throbberOverlay::paintEvent(QPaintEvent*) {
  // A default QColor is invalid, so nothing is drawn until a colour is set.
  if (!color.isValid()) return;
  const QRect r = outlineRect();
  if (r.width() <= 0 || r.height() <= 0) return;
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(color, 1));
  painter.setBrush(Qt::NoBrush);
  // Half a pixel in, so that the one-pixel pen lies on the rectangle's pixels, not across them.
  painter.drawRoundedRect(QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5), cornerArc / 2.0,
                          cornerArc / 2.0);
}

}  // namespace quillet
