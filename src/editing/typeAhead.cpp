/*
 * Paints the known text and, straight after it in grey, the guess at how it goes on. Both share
 * one font, fitted to the widget's height.
 */
#include "editing/typeAhead.h"

#include <QFontMetrics>
#include <QPainter>

namespace quillet {

void typeAhead::clear() {
  knownText.clear();
  guessText.clear();
  update();
}

QFont typeAhead::fontFor(QFont base, int height) {
  base.setPointSize(10);
  // Shrinks a pixel at a time until the line fits, but stops at 6 pixels even if it does not.
  for (int pixels = QFontMetrics(base).height();
       pixels > 6 && QFontMetrics(base).height() > height;)
    base.setPixelSize(--pixels);
  return base;
}

void typeAhead::paintEvent(QPaintEvent*) {
  // A guess is not drawn without known text before it.
  if (knownText.isEmpty()) return;
  QPainter painter(this);
  const QFont font = fontFor(painter.font(), height());
  painter.setFont(font);
  const QFontMetrics metrics(font);
  const int baseline = metrics.ascent();
  painter.drawText(0, baseline, knownText);
  if (guessText.isEmpty()) return;
  painter.setPen(QColor(0x77, 0x77, 0x77));
  painter.drawText(metrics.horizontalAdvance(knownText), baseline, guessText);
}

}  // namespace quillet
