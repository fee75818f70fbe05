#pragma once
// The undoable field that accepts only the characters it was configured with.
#include "editing/editFieldUndoable.h"
#include "editing/editFieldUndoableKeyCheckerCore.h"

namespace quillet {

class editFieldUndoableKeyChecker : public editFieldUndoable {
  Q_OBJECT
 public:
  explicit editFieldUndoableKeyChecker(QWidget* parent = nullptr);
  void init(bool exclude, const QString& chars) { checkerCore().init(exclude, chars); }
  editFieldUndoableKeyCheckerCore& checkerCore() {
    return static_cast<editFieldUndoableKeyCheckerCore&>(core());
  }

 protected:
  void insertFromMimeData(const QMimeData* source) override;
};

}  // namespace quillet
