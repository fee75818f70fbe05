/*
 * Deletes by selecting a range and setting it to an empty text, keeping the removed text for undo.
 * selStart stays the caret of the first deletion while charsDeleted grows, so the range of a
 * backspace run always starts at selStart - charsDeleted.
 */
#include "editing/EditFieldDeleteAction.h"

namespace quillet {

EditFieldDeleteAction::EditFieldDeleteAction(editFieldTarget& field, int charsDeleted)
    : EditFieldAction(field), charsDeleted(charsDeleted) {
  capture();
}

void EditFieldDeleteAction::doAction() {
  if (charsDeleted > 0) {
    e->setSelStart(selStart - charsDeleted);
    e->setSelLength(charsDeleted);
  } else if (charsDeleted < 0) {
    e->setSelStart(selStart);
    e->setSelLength(-charsDeleted);
  } else {
    // A redo must delete the selection that was captured, not whatever is selected by then.
    e->setSelStart(selStart);
    e->setSelLength(selLength);
  }
  replacedText = e->selText();
  e->setSelText(QString());
}

void EditFieldDeleteAction::undoAction() {
  // The text goes back where the range began: with selStart 5 and three characters deleted
  // backwards, it is inserted at 2 and the caret then returns to 5.
  e->setSelStart(charsDeleted > 0 ? selStart - charsDeleted : selStart);
  e->setSelLength(0);
  e->setSelText(replacedText);
  e->setSelStart(selStart);
  e->setSelLength(selLength);
}

bool EditFieldDeleteAction::canAppend(const editFieldTarget& field) const {
  return &field == e && charsDeleted > 0 && !replacedText.isEmpty() &&
         field.selStart() == selStart - charsDeleted && field.selLength() == 0 &&
         field.selStart() > 0;
}

void EditFieldDeleteAction::append() {
  const int caret = e->selStart();
  if (caret <= 0) return;
  e->setSelStart(caret - 1);
  e->setSelLength(1);
  charsDeleted += 1;
  // Backspace moves left, so the new character goes in front of the earlier ones.
  replacedText = e->selText() + replacedText;
  e->setSelText(QString());
}

}  // namespace quillet
