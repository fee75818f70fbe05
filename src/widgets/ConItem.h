#pragma once
// One item of the pop-up menu HCMenu: what it shows (text, mark, font, style, colour, indent,
// command key), whether it can be chosen, and an optional submenu. "-" is a separator line (unless
// the item is a literal one, whose text comes from data such as a group's name) and
// an empty text shows as one space. The menu numbers its submenus through Setup each time it is
// opened; what the item looks like on screen is the menu presenter's affair.
#include <QColor>
#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/variant.h"

namespace quillet {

class HCMenu;

class ConItem {
 public:
  ConItem();
  explicit ConItem(const QString& text);

  QString Text;
  bool Checked = false;
  QString Mark;  // only its first character counts; the check mark by default
  bool Enabled = true;
  bool Hierarchical = false;
  std::shared_ptr<HCMenu> HierMenu;  // shared with whoever made it
  int32_t IconID = 0;
  QString Font;  // empty or "system": the menu's font
  bool Visible = true;
  QString Style;  // any of the words bold, italic, underline, outline, shadow, in any case
  QColor FontColor;
  variant UserData;
  bool IconEnabled = true;
  int32_t IndentLevel = 0;
  int32_t IconType = 0;
  bool HierSelectable = false;
  bool InhibitNewItem = false;
  QString commandKey;               // only its first character counts
  int32_t commandKeyModifiers = 0;  // 1 Shift, 2 Option (Alt), 4 Control (Meta), 8 no Command
  bool literal = false;             // the text is data: "-" shows as "-", not as a line

  static constexpr QChar defaultMark = QChar(0x2713);  // ✓

  // Numbers this item's submenu (when it has one) onward from `counter` and appends the
  // submenu's tree to `menuList`, the opened menu's list of every menu in it. A hidden item
  // adds nothing. Clears InhibitNewItem.
  void Setup(int32_t& counter, std::vector<HCMenu*>& menuList);

  // The text as the menu shows it: one space for an empty text, "&" kept literal.
  QString shownText() const;
  // The style bits: 1 bold, 2 italic, 4 underline, 8 outline, 16 shadow.
  int32_t styleBits() const;
  bool isSeparator() const { return !literal && Text == QStringLiteral("-"); }
};

}  // namespace quillet
