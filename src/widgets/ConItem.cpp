/*
 * Gives a menu item its defaults, hands its submenu's numbered tree to the menu being opened, and
 * turns its text and style words into the forms a menu shows.
 */
#include "widgets/ConItem.h"

#include <QGuiApplication>
#include <QPalette>

#include "widgets/HCMenu.h"

namespace quillet {

ConItem::ConItem()
    : Mark(defaultMark), FontColor(QGuiApplication::palette().color(QPalette::Text)) {}

ConItem::ConItem(const QString& text) : ConItem() { Text = text; }

void ConItem::Setup(int32_t& counter, std::vector<HCMenu*>& menuList) {
  if (!Visible) return;
  InhibitNewItem = false;
  if (!Hierarchical || !HierMenu) return;
  HierMenu->BuildHierOrder(counter);
  menuList.insert(menuList.end(), HierMenu->HArray.begin(), HierMenu->HArray.end());
  // The caller's list now holds this whole branch, so the submenu's own list is dropped.
  HierMenu->HArray.clear();
}

QString ConItem::shownText() const {
  if (Text.isEmpty()) return QStringLiteral(" ");
  QString t = Text;
  return t.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

int32_t ConItem::styleBits() const {
  int32_t bits = 0;
  // The order fixes the bits: "BOLD italic" gives 1 + 2 = 3.
  const char* words[] = {"bold", "italic", "underline", "outline", "shadow"};
  for (int i = 0; i < 5; ++i)
    if (Style.contains(QLatin1String(words[i]), Qt::CaseInsensitive)) bits |= 1 << i;
  return bits;
}

}  // namespace quillet
