#pragma once
#include "editing/EditFieldAction.h"
#include "editing/undoableAction.h"

namespace quillet {

// Typed, pasted or set text in place of the selection captured when the step was made.
class EditFieldInsertAction : public EditFieldAction, public undoableAction {
 public:
  EditFieldInsertAction(editFieldTarget& field, QString text);
  void doAction() override;
  void undoAction() override;
  // Extends the step by `s` and inserts it at the caret (the end of the step's text).
  void append(const QString& s);
  // Whether typing in `field` can extend this step: the caret stands at the end of its text.
  bool canAppend(const editFieldTarget& field) const;
  const QString& insertedText() const { return text; }

 protected:
  QString text;
};

}  // namespace quillet
