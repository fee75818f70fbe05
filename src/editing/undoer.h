#pragma once
// Unbounded Undo and Redo of an edit field's steps, kept on a QUndoStack: the done steps below
// the stack's index (the newest on top), the undone ones above it.
#include <QString>
#include <QUndoStack>
#include <functional>
#include <memory>

#include "editing/undoableAction.h"

namespace quillet {

class undoer {
 public:
  undoer();
  undoer(const undoer&) = delete;
  undoer& operator=(const undoer&) = delete;

  // Performs the step and records it as the newest; the redo list is emptied.
  void newAction(std::shared_ptr<undoableAction> action);
  void undo();
  void redo();
  bool undoAvailable() const { return stack.canUndo(); }
  bool redoAvailable() const { return stack.canRedo(); }
  // The newest done step, left in place; null when there is none.
  std::shared_ptr<undoableAction> getLastAction() const;
  void clear() { stack.clear(); }
  void fireAction(undoableAction& action);
  void fireUndoAction(undoableAction& action);
  // Grows the newest step in place through `grow`, with that step marked as in progress. A
  // grown step is a recorded change like any other, so the redo list is emptied: a step undone
  // before it could no longer be replayed where it was recorded. Does nothing when `last` is
  // not the newest step.
  void extend(const std::shared_ptr<undoableAction>& last, const std::function<void()>& grow);

  // For the Edit menu; the captions never change.
  static QString undoCaption() { return QStringLiteral("&Undo"); }
  static QString redoCaption() { return QStringLiteral("&Redo"); }

  // The step being done, undone or extended at this moment; null otherwise. Not owning.
  undoableAction* actionInProgress = nullptr;

 private:
  QUndoStack stack;
};

}  // namespace quillet
