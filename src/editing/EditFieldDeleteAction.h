#pragma once
#include "editing/EditFieldAction.h"
#include "editing/undoableAction.h"

namespace quillet {

// Deleted characters: n > 0 the n before the caret, n < 0 the -n after it, 0 the selection.
class EditFieldDeleteAction : public EditFieldAction, public undoableAction {
 public:
  EditFieldDeleteAction(editFieldTarget& field, int charsDeleted);
  void doAction() override;
  void undoAction() override;
  // Whether a backspace in `field` can extend this step: only a backspace run that has deleted
  // characters grows, and only while the caret stands where the run left it.
  bool canAppend(const editFieldTarget& field) const;
  // Deletes one more character before the caret into the step.
  void append();
  int deletedCount() const { return charsDeleted; }

 protected:
  int charsDeleted;
};

}  // namespace quillet
