/*
 * Takes a pop-up menu from numbering to choice: Open has MakeMe collect the tree in HArray, lets a
 * presenter show it, and has resolve turn the reported number and place into a menu and an item
 * index. Cleanup then resets the numbers and empties HArray, so resolve has to run before it. The
 * ready-made menus and the bulk changes work on Items alone.
 */
#include "widgets/HCMenu.h"

#include <QApplication>
#include <QFontDatabase>

#include "widgets/qtMenuPresenter.h"

namespace quillet {

HCMenu::HCMenu() : HCMenu(QStringLiteral("M")) {}

HCMenu::HCMenu(const QString& title) : FontSize(QApplication::font().pointSize()), Title(title) {}

HCMenu* HCMenu::Open(int32_t x, int32_t y, QWidget*) {
  qtMenuPresenter presenter;
  return Open(x, y, presenter);
}

HCMenu* HCMenu::Open(int32_t x, int32_t y, menuPresenter& presenter) {
  MakeMe();
  const bool cursor = qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
  if (cursor) QApplication::setOverrideCursor(Qt::ArrowCursor);
  const QPoint at = placement(x, y, presenter.menuSize(*this));
  // SelectedItem counts from 0 and the presenter from 1, so -1 becomes 0, no item.
  HCMenu* chosen = resolve(presenter.show(*this, at, SelectedItem + 1));
  if (cursor) QApplication::restoreOverrideCursor();
  Cleanup(int32_t(HArray.size()) - 1);
  if (!chosen) return nullptr;
  // -1 stands for the help item, which has no entry in Items to check.
  if (chosen->SelectedItem == -1) return chosen;
  const int32_t i = chosen->SelectedItem;
  if (i >= 0 && i < int32_t(chosen->Items.size()) && chosen->Items[size_t(i)]->Enabled)
    return chosen;
  return nullptr;
}

void HCMenu::MakeMe() {
  HArray.clear();
  HArray.push_back(this);
  int32_t counter = LastMenu;
  for (const auto& item : Items) item->Setup(counter, HArray);
}

void HCMenu::BuildHierOrder(int32_t& counter) {
  ++counter;
  LastMenu = counter;
  MakeMe();
  // The last menu built has the highest number so far. One more is added here and another at the
  // next submenu, so three childless siblings get 1001, 1003 and 1005.
  counter = HArray.back()->LastMenu + 1;
}

void HCMenu::Cleanup(int32_t last) {
  for (int32_t i = 0; i <= last && i < int32_t(HArray.size()); ++i) {
    HArray[size_t(i)]->LastMenu = 1000;
    HArray[size_t(i)] = nullptr;
  }
  HArray.clear();
}

// Adds one for each hidden item met up to the chosen one, then stops, so later hidden items do not
// count. With the middle one of three items hidden, place 2 arrives as 1 and becomes 2.
void HCMenu::OffsetToVisible(HCMenu& menu) {
  for (int32_t i = 0; i < int32_t(menu.Items.size()); ++i) {
    if (!menu.Items[size_t(i)]->Visible) ++menu.SelectedItem;
    if (menu.SelectedItem == i) break;
  }
}

HCMenu* HCMenu::resolve(const menuChoice& choice) {
  if (choice.type == 1) {
    for (HCMenu* m : HArray) {
      if (m && m->LastMenu == choice.menuID) {
        m->SelectedItem = choice.item - 1;
        OffsetToVisible(*m);
        return m;
      }
    }
    return nullptr;
  }
  if (choice.type == 3) {
    SelectedItem = -1;
    return this;
  }
  return nullptr;
}

QPoint HCMenu::placement(int32_t x, int32_t y, QSize size) const {
  switch (MousePlacement) {
    case 1:
      return {x - size.width(), y};
    case 2:
      return {x, y - size.height()};
    // Each item counts as an equal share of the height: with item 2 of 4 selected and a height of
    // 120, the menu moves back down by 60.
    case 3: {
      // An empty menu has no rows to shift by.
      const double shift =
          Items.empty() ? 0.0 : double(SelectedItem) * size.height() / double(Items.size());
      return {x - size.width(), y - size.height() + int(shift)};
    }
    default:
      return {x, y};
  }
}

QStringList HCMenu::fontFamilies() { return QFontDatabase::families(); }

void HCMenu::MakeFontMenu(bool showFonts) {
  Items.clear();
  for (const QString& family : fontFamilies()) {
    auto item = std::make_shared<ConItem>(family);
    if (showFonts) item->Font = family;
    Items.push_back(item);
  }
}

void HCMenu::MakeStyleMenu(bool showStyles) {
  Items.clear();
  for (const char* name : {"Plain", "Bold", "Italic", "Underline", "Outline", "Shadow"}) {
    auto item = std::make_shared<ConItem>(QString::fromLatin1(name));
    if (showStyles && item->Text != QLatin1String("Plain")) item->Style = item->Text;
    Items.push_back(item);
  }
}

void HCMenu::UncheckAll() {
  for (const auto& item : Items) item->Checked = false;
}

void HCMenu::SetAllEnabled(bool enabled) {
  for (const auto& item : Items) item->Enabled = enabled;
}

void HCMenu::RemoveAll() { Items.clear(); }

}  // namespace quillet
