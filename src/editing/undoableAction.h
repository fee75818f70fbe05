#pragma once

namespace quillet {

// One reversible edit: the undoer performs it, and reverses it on Undo.
class undoableAction {
 public:
  virtual ~undoableAction() = default;
  virtual void doAction() = 0;
  virtual void undoAction() = 0;
};

}  // namespace quillet
