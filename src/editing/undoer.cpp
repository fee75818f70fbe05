#include "editing/undoer.h"

namespace quillet {
namespace {

constexpr int textStepId = 1;

// A recorded step on the stack.
class recordedStep : public QUndoCommand {
 public:
  recordedStep(undoer& owner, std::shared_ptr<undoableAction> action)
      : owner(owner), action(std::move(action)) {}
  void redo() override { owner.fireAction(*action); }
  void undo() override { owner.fireUndoAction(*action); }
  int id() const override { return textStepId; }
  bool mergeWith(const QUndoCommand* other) override;

  undoer& owner;
  const std::shared_ptr<undoableAction> action;
};

// The growth of the newest step: performed once when pushed, then folded into that step.
class stepGrowth : public QUndoCommand {
 public:
  stepGrowth(undoer& owner, undoableAction* target, std::function<void()> grow)
      : owner(owner), target(target), grow(std::move(grow)) {}
  void redo() override {
    owner.actionInProgress = target;
    grow();
    owner.actionInProgress = nullptr;
  }
  void undo() override {}
  int id() const override { return textStepId; }

  undoer& owner;
  undoableAction* const target;
  const std::function<void()> grow;
};

bool recordedStep::mergeWith(const QUndoCommand* other) {
  auto* growth = dynamic_cast<const stepGrowth*>(other);
  return growth && growth->target == action.get();
}

}  // namespace

undoer::undoer() { stack.setUndoLimit(0); }

void undoer::newAction(std::shared_ptr<undoableAction> action) {
  if (!action) return;
  stack.push(new recordedStep(*this, std::move(action)));  // the stack owns its commands
}

void undoer::undo() {
  if (stack.canUndo()) stack.undo();
}

void undoer::redo() {
  if (stack.canRedo()) stack.redo();
}

std::shared_ptr<undoableAction> undoer::getLastAction() const {
  if (stack.index() == 0) return nullptr;
  auto* step = dynamic_cast<const recordedStep*>(stack.command(stack.index() - 1));
  return step ? step->action : nullptr;
}

void undoer::fireAction(undoableAction& action) {
  actionInProgress = &action;
  action.doAction();
  actionInProgress = nullptr;
}

void undoer::fireUndoAction(undoableAction& action) {
  actionInProgress = &action;
  action.undoAction();
  actionInProgress = nullptr;
}

void undoer::extend(const std::shared_ptr<undoableAction>& last,
                    const std::function<void()>& grow) {
  if (!last || getLastAction() != last) return;
  // The stack merges a command into the one below only while that one is not its clean state;
  // the clean state is never set here, and index 0 has no step to grow.
  stack.push(new stepGrowth(*this, last.get(), grow));
}

}  // namespace quillet
