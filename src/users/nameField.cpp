/*
 * Sets up the field and works out both size hints from the current font, frame and document
 * margin.
 */
#include "users/nameField.h"

#include <QTextDocument>

namespace quillet {

nameField::nameField(QWidget* parent) : editFieldUndoableKeyChecker(parent) {
  init(true, QStringLiteral(";|"));
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize nameField::minimumSizeHint() const {
  // A font 16 high, a frame of 1 and a margin of 4 give 16 + 2 + 8 = 26.
  const int line =
      fontMetrics().height() + 2 * frameWidth() + 2 * int(document()->documentMargin() + 0.5);
  return {fontMetrics().averageCharWidth() * 4, line};
}

QSize nameField::sizeHint() const {
  return {fontMetrics().averageCharWidth() * 20, minimumSizeHint().height()};
}

}  // namespace quillet
