#pragma once
// The program's pop-up and contextual menu: an ordered list of items (ConItem), any of which
// may open a submenu, to any depth. The menu exists only as these objects between uses; each
// Open numbers the tree (the top menu 1000, submenus upward), has a presenter show it, maps the
// choice back to the menu that holds it and the index of the item in its Items, and undoes the
// numbering. The caller reads Items[SelectedItem] of the returned menu; null means no choice.
//
// A menu may appear at most once in a tree. The returned menu is owned by the tree (the top
// menu or one of its submenus). Main thread only; one tree is open at a time.
#include <QPoint>
#include <QSize>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/variant.h"
#include "widgets/ConItem.h"

class QWidget;

namespace quillet {

// What the user did with an opened menu: chose an item (type 1: the menu's number and the
// item's 1-based place among the shown items), chose the help item (type 3), or nothing (0).
struct menuChoice {
  int32_t type = 0;
  int32_t menuID = 0;
  int32_t item = 0;
};

// Shows a numbered menu tree; QMenu on screen, a fake in tests.
class menuPresenter {
 public:
  virtual ~menuPresenter() = default;
  // The size the top menu will have on screen.
  virtual QSize menuSize(HCMenu& top) = 0;
  // Shows the tree at `at` (global) with the shown item `popUpItem` (1-based, 0 for none)
  // placed under the point, and waits for the user.
  virtual menuChoice show(HCMenu& top, QPoint at, int32_t popUpItem) = 0;
};

class HCMenu {
 public:
  HCMenu();
  explicit HCMenu(const QString& title);

  std::vector<std::shared_ptr<ConItem>> Items;  // no null entries
  int32_t LastMenu = 1000;                      // this menu's number while the tree is open
  int32_t SelectedItem = 0;     // see the file comment; also the item put under the point
  std::vector<HCMenu*> HArray;  // while open: every menu of the tree, in build order
  bool UseHelp = false;         // a contextual menu with a help item at its end
  QString HelpString = QStringLiteral("Help");
  int32_t FontSize;
  variant UserData;
  bool SpaceForMark = true;
  int32_t DefaultItem = -1;
  QString Title = QStringLiteral("M");
  int32_t MousePlacement = 0;  // 1 left of the point, 2 above it, 3 above and left

  // Opens the menu at the global point (x, y) on screen and returns the menu holding the
  // choice, or null. `window` is not used: callers give global coordinates.
  HCMenu* Open(int32_t x, int32_t y, QWidget* window = nullptr);
  HCMenu* Open(int32_t x, int32_t y, menuPresenter& presenter);

  void BuildHierOrder(int32_t& counter);
  void MakeFontMenu(bool showFonts);
  void MakeStyleMenu(bool showStyles);
  void UncheckAll();
  void SetAllEnabled(bool enabled);
  void RemoveAll();

  // The steps of Open, public for the presenter and for tests.
  void MakeMe();
  void Cleanup(int32_t last);
  // Turns menu.SelectedItem from a place among the shown items into an index of its Items.
  void OffsetToVisible(HCMenu& menu);
  // The menu a choice names, with its SelectedItem set; null for no choice.
  HCMenu* resolve(const menuChoice& choice);
  // Where the menu goes for the point and its size, by MousePlacement.
  QPoint placement(int32_t x, int32_t y, QSize size) const;
  // The fonts MakeFontMenu lists; the installed ones unless a test sets others.
  static QStringList fontFamilies();
};

}  // namespace quillet
