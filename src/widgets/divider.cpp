/*
 * Turns a drag of the bar into a move within limits, shifts the bar, and tells the window how far
 * it went. Open has to run once the bar has its shape, since it fixes the direction that the mouse
 * handling, the limits and the painting read. The controls on either side are only measured here;
 * resizing them is left to whoever hears doMove.
 */
#include "widgets/divider.h"

#include <QMouseEvent>
#include <QPainter>

#include "widgets/controlPlacement.h"

namespace quillet {

namespace {

// The grip: three short ridges across the bar, drawn in the palette's mid and light tones.
QPixmap grip(bool vertical, const QPalette& palette) {
  const QSize size = vertical ? QSize(4, 14) : QSize(14, 4);
  QPixmap picture(size);
  picture.fill(Qt::transparent);
  QPainter p(&picture);
  for (int i = 0; i < 3; ++i) {
    // Ridges start at 1, 6 and 11 of the 14 pixels; the light line one pixel further down and
    // right gives them relief.
    const int at = 1 + i * 5;
    p.setPen(palette.color(QPalette::Mid));
    if (vertical)
      p.drawLine(0, at, 2, at);
    else
      p.drawLine(at, 0, at, 2);
    p.setPen(palette.color(QPalette::Light));
    if (vertical)
      p.drawLine(1, at + 1, 3, at + 1);
    else
      p.drawLine(at + 1, 1, at + 1, 3);
  }
  return picture;
}

}  // namespace

divider::divider(QWidget* parent) : QWidget(parent) {}

std::optional<int32_t> divider::allowedDelta(int32_t position, int32_t delta, int32_t smallStart,
                                             int32_t smallMin, int32_t bigEnd, int32_t bigMin) {
  // 64 bits: positions come from the window and the sums must not wrap.
  const int64_t wanted = int64_t{position} + delta;
  // With the small side starting at 0 and its minimum 50, a bar at 100 asked to move -80 wants 20,
  // so low is -30 and the move becomes -50. A bar already at 50 is left with 0 and gets nullopt.
  const int64_t low = wanted - (int64_t{smallStart} + smallMin);
  const int64_t high = wanted - (int64_t{bigEnd} - bigMin);
  int64_t d = delta;
  if (low < 0) {
    d -= low;
    if (d == 0) return std::nullopt;
  }
  if (high > 0) {
    d -= high;
    if (d == 0) return std::nullopt;
  }
  return int32_t(std::clamp<int64_t>(d, INT32_MIN, INT32_MAX));
}

int32_t divider::position() const { return vertical ? x() : y(); }

void divider::moveDivider(int32_t delta, bool notify, bool ignoreLimits) {
  if (!smallC || !bigC) return;
  int32_t d = delta;
  if (!ignoreLimits) {
    const QRect s = smallC->geometry(), b = bigC->geometry();
    // left() + width() is the true far edge; QRect::right() is one pixel less.
    const auto allowed =
        vertical ? allowedDelta(x(), delta, s.left(), smallMin, b.left() + b.width(), bigMin)
                 : allowedDelta(y(), delta, s.top(), smallMin, b.top() + b.height(), bigMin);
    if (!allowed) return;
    d = *allowed;
  }
  moveControlBy(*this, vertical ? d : 0, vertical ? 0 : d, 0, 0);
  // Reports the corrected distance, not the one asked for.
  if (notify) emit doMove(d);
}

void divider::Open() {
  // A square bar counts as lying.
  vertical = width() < height();
  pic = grip(vertical, palette());
  setCursor(vertical ? Qt::SplitHCursor : Qt::SplitVCursor);
  opened = true;
  emit open();
}

void divider::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (!opened) Open();
}

void divider::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
  const QPoint at = event->position().toPoint();
  initialOffset = vertical ? at.x() : at.y();
  pressed = true;
  event->accept();
}

void divider::mouseMoveEvent(QMouseEvent* event) {
  if (!pressed) return QWidget::mouseMoveEvent(event);
  const QPoint at = event->position().toPoint();
  // The pointer is measured from the bar, which itself moves, so this is the distance still to go:
  // grabbed at 3 and now at 10 gives 7, and once the bar has followed, the pointer reads 3 again.
  moveDivider((vertical ? at.x() : at.y()) - initialOffset, true, false);
  event->accept();
}

void divider::mouseReleaseEvent(QMouseEvent* event) {
  if (!pressed) return QWidget::mouseReleaseEvent(event);
  pressed = false;
  emit dragFinished();
  event->accept();
}

void divider::paintEvent(QPaintEvent*) {
  // There is no grip until Open has run.
  if (pic.isNull()) return;
  QPainter p(this);
  p.drawPixmap(int(width() / 2.0 - pic.width() / 2.0), int(height() / 2.0 - pic.height() / 2.0),
               pic);
}

}  // namespace quillet
