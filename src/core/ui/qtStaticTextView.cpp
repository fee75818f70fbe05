/*
 * Forwards each call to the QLabel while the QPointer still holds one.
 */
#include "core/ui/qtStaticTextView.h"

namespace quillet {

qtStaticTextView::qtStaticTextView(QLabel* label) : label(label) {
  // Text the label already holds is kept, any tags in it then showing as ordinary characters.
  if (label) label->setTextFormat(Qt::PlainText);
}

QString qtStaticTextView::text() const { return label ? label->text() : QString(); }

void qtStaticTextView::setText(const QString& text) {
  if (label) label->setText(text);
}

bool qtStaticTextView::isVisible() const { return label && !label->isHidden(); }

void qtStaticTextView::setVisible(bool visible) {
  if (label) label->setVisible(visible);
}

}  // namespace quillet
