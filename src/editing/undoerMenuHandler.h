#pragma once
// The contextual menu of an undoable field: Cut, Copy and Paste, enabled by the field's state
// at the moment of the click. The items are a model; a editMenuPresenter shows them.
#include <QPoint>
#include <QString>
#include <vector>

namespace quillet {

class editFieldUndoableCore;

struct menuItemModel {
  QString text;
  bool enabled = true;
  bool separator = false;
};

// Shows items at a screen point and answers the index of the chosen one, or -1 for none (a
// dismissed menu or a disabled item).
class editMenuPresenter {
 public:
  virtual ~editMenuPresenter() = default;
  virtual int open(const std::vector<menuItemModel>& items, QPoint screenPoint) = 0;
};

class undoerMenuHandler {
 public:
  explicit undoerMenuHandler(editFieldUndoableCore& field) : myEditFieldUndoable(field) {}
  virtual ~undoerMenuHandler() = default;
  // Builds the items afresh, shows them and runs the chosen command before returning.
  void displayMenu(QPoint screenPoint, editMenuPresenter& presenter);
  // The items as the field stands now; a derived handler appends its own after these three.
  virtual std::vector<menuItemModel> setMenu();
  // Runs the command of the item at `index`; `item` is its text, for derived handlers.
  virtual void handleResult(const QString& item, int index);

 protected:
  editFieldUndoableCore& myEditFieldUndoable;
  std::vector<menuItemModel> myMenu;
};

}  // namespace quillet
