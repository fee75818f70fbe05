#include "editing/typeAhead.h"

#include <QFontMetrics>
#include <QPainter>

namespace quillet {

void typeAhead::clear() {
  knownText.clear();
  guessText.clear();
  update();
}

void typeAhead::paintEvent(QPaintEvent*) {
  if (knownText.isEmpty()) return;
  QPainter painter(this);
  QFont font = painter.font();
  font.setPointSize(10);
  painter.setFont(font);
  const QFontMetrics metrics(font);
  const int baseline = metrics.ascent();
  painter.drawText(0, baseline, knownText);
  if (guessText.isEmpty()) return;
  painter.setPen(QColor(0x77, 0x77, 0x77));
  painter.drawText(metrics.horizontalAdvance(knownText), baseline, guessText);
}

}  // namespace quillet
