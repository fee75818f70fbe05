#include "editing/editFieldUndoableKeyCheckerCore.h"

#include "editing/editKeys.h"

namespace quillet {

editFieldUndoableKeyCheckerCore::editFieldUndoableKeyCheckerCore(editFieldTarget& field,
                                                                 editFieldHost& host)
    : editFieldUndoableCore(field, host) {
  keyDown = [this](const QString& key) {
    // Return and Enter in a one-line field press its window's default button; they are no
    // characters of the field, so the checker must not swallow them with a beep.
    if (!multiLine &&
        (editKeys::is(key, editKeys::returnKey) || editKeys::is(key, editKeys::enter)))
      return false;
    return !checker.textOk(key, platform());
  };
}

bool editFieldUndoableKeyCheckerCore::handleKeyDown(const QString& key, bool command) {
  if (editFieldUndoableCore::handleKeyDown(key, command)) return true;
  if (!command) return false;
  // A text that holds a refused character (set by the program) is pointed out with the beep;
  // the user's text is never thrown away for it.
  return !checker.textOk(target().text(), platform());
}

bool editFieldUndoableKeyCheckerCore::doPasteChecked() {
  if (!platform().clipboardHasText()) return false;
  if (readOnly) {
    platform().beep();
    return true;
  }
  const QString text = platform().clipboardText();
  if (checker.textOk(text, platform())) insertText(text, true);
  return true;
}

}  // namespace quillet
