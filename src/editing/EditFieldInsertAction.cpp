/*
 * Replaces the captured selection with text and can swap the two back. Further typing joins the
 * same step while canAppend holds, which the caller checks before append.
 */
#include "editing/EditFieldInsertAction.h"

namespace quillet {

EditFieldInsertAction::EditFieldInsertAction(editFieldTarget& field, QString text)
    : EditFieldAction(field), text(std::move(text)) {
  capture();
}

void EditFieldInsertAction::doAction() {
  e->setSelStart(selStart);
  e->setSelLength(selLength);
  e->setSelText(text);
  e->refresh();
}

void EditFieldInsertAction::undoAction() {
  e->setSelStart(selStart);
  // Selects the whole inserted text, appended parts included: "ab" extended by "c" selects three
  // characters.
  e->setSelLength(int(text.size()));
  e->setSelText(replacedText);
  e->setSelStart(selStart);
  e->setSelLength(int(replacedText.size()));
}

bool EditFieldInsertAction::canAppend(const editFieldTarget& field) const {
  return &field == e && field.selStart() == selStart + text.size() && field.selLength() == 0;
}

void EditFieldInsertAction::append(const QString& s) {
  text += s;
  e->setSelText(s);
}

}  // namespace quillet
