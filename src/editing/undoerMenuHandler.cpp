/*
 * Maps a menu row to a field command purely by position: setMenu builds the rows, displayMenu
 * opens them, and handleResult switches on the chosen index, so the order of rows and of cases
 * must agree.
 */
#include "editing/undoerMenuHandler.h"

#include "editing/editFieldUndoableCore.h"

namespace quillet {

std::vector<menuItemModel> undoerMenuHandler::setMenu() {
  auto& f = myEditFieldUndoable;
  return {{QStringLiteral("Cut"), f.canCut()},
          {QStringLiteral("Copy"), f.canCopy()},
          {QStringLiteral("Paste"), f.canPaste()}};
}

void undoerMenuHandler::displayMenu(QPoint screenPoint, editMenuPresenter& presenter) {
  myMenu = setMenu();
  const int chosen = presenter.open(myMenu, screenPoint);
  if (chosen < 0 || chosen >= int(myMenu.size())) return;
  const auto& item = myMenu[size_t(chosen)];
  // An index in range can still name a greyed row or a divider, and neither runs anything.
  if (!item.enabled || item.separator) return;
  handleResult(item.text, chosen);
}

void undoerMenuHandler::handleResult(const QString&, int index) {
  switch (index) {
    case 0:
      myEditFieldUndoable.doCut();
      break;
    case 1:
      myEditFieldUndoable.doCopy();
      break;
    case 2:
      myEditFieldUndoable.doPaste();
      break;
    default:
      break;
  }
}

}  // namespace quillet
