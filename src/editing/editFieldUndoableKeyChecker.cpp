/*
 * Builds the undoable field around the checking core and puts dropped or pasted text to that
 * core's key test before the base class inserts it.
 */
#include "editing/editFieldUndoableKeyChecker.h"

#include <QApplication>
#include <QMimeData>

namespace quillet {

editFieldUndoableKeyChecker::editFieldUndoableKeyChecker(QWidget* parent)
    : editFieldUndoable(parent, [](editFieldTarget& t, editFieldHost& h) {
        return std::make_unique<editFieldUndoableKeyCheckerCore>(t, h);
      }) {}

void editFieldUndoableKeyChecker::insertFromMimeData(const QMimeData* source) {
  if (!canInsertFromMimeData(source)) return;
  // Drops and middle-click pastes are tested whole, like a paste.
  if (checkerCore().keyDown && checkerCore().keyDown(source->text())) return;
  // Reached only when `keyDown` is unset or answers false, which lets the text through.
  editFieldUndoable::insertFromMimeData(source);
}

}  // namespace quillet
