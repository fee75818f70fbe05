#pragma once
// The field for a user name: one line of undoable text that refuses ";" and "|" as they are
// typed or pasted. It asks for one line's height only, so that a window's layout keeps it the
// height of a line rather than of a text box.
#include "editing/editFieldUndoableKeyChecker.h"

namespace quillet {

class nameField : public editFieldUndoableKeyChecker {
 public:
  explicit nameField(QWidget* parent = nullptr);

  QSize minimumSizeHint() const override;
  QSize sizeHint() const override;
};

}  // namespace quillet
