#pragma once
#include <QString>

#include "editing/editFieldTarget.h"

namespace quillet {

// The common part of the text steps: the field and its selection when the step was made. The
// field is referred to, not owned: the field owns the undoer that owns the step.
class EditFieldAction {
 public:
  explicit EditFieldAction(editFieldTarget& field) : e(&field) {}
  virtual ~EditFieldAction() = default;

  QString replacedText;
  int selLength = 0;
  int selStart = 0;

 protected:
  // Captures the field's selection, and the selected text when there is one.
  void capture();
  editFieldTarget* e;
};

}  // namespace quillet
