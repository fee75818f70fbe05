#pragma once
// The undoable field that accepts only the characters its checker allows, typed or pasted.
#include "editing/editFieldUndoableCore.h"
#include "editing/keyChecker.h"

namespace quillet {

class editFieldUndoableKeyCheckerCore : public editFieldUndoableCore {
 public:
  editFieldUndoableKeyCheckerCore(editFieldTarget& field, editFieldHost& host);
  void init(bool exclude, const QString& chars) { checker.init(exclude, chars); }
  bool handleKeyDown(const QString& key, bool command) override;
  void doPaste() override { doPasteChecked(); }
  // The paste with its character test, as one undo step of its own; true when the clipboard
  // held text, whether or not it was pasted.
  bool doPasteChecked();
  bool editPaste() override { return doPasteChecked(); }

 private:
  keyChecker checker;
};

}  // namespace quillet
