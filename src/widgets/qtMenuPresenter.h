#pragma once
// Shows an HCMenu tree as QMenus: one QMenu per menu of the tree, built afresh for each opening.
// Every action carries the number of its menu and its place among the shown items, so the choice
// maps back to the model. A submenu's item that may itself be chosen gets its own entry at the
// top of its submenu (a QMenu cannot choose a submenu's item).
#include <QMenu>

#include "widgets/HCMenu.h"

namespace quillet {

class qtMenuPresenter : public menuPresenter {
 public:
  QSize menuSize(HCMenu& top) override;
  menuChoice show(HCMenu& top, QPoint at, int32_t popUpItem) override;

  // Fills `into` with `menu`'s shown items (and the help item when `help`); `menu` must have
  // been numbered (MakeMe). The choice an action stands for is choiceOf(action).
  static void build(HCMenu& menu, QMenu& into, bool help);
  static menuChoice choiceOf(const QAction* action);
};

}  // namespace quillet
