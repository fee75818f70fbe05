/*
 * Builds nested QMenus from an HCMenu tree, lets the person pick an entry, and turns the picked
 * action back into a menu number and item position. The build step recurses through the submenus
 * and stores both numbers in each choosable action's data, from which the choice is later read.
 * Measuring and showing each fill a QMenu of their own that dies with the call, so the choice is
 * read out before the actions go.
 */
#include "widgets/qtMenuPresenter.h"

#include <QIcon>
#include <QPainter>
#include <QPixmap>

namespace quillet {

namespace {

// Sits where an action otherwise holds its menu number, so no menu may be numbered -1.
constexpr int helpMarker = -1;

void tag(QAction* action, int32_t menuID, int32_t position) {
  action->setData(QPoint(menuID, position));
}

// A mark other than the check mark is drawn as the action's icon.
QIcon markIcon(QChar mark) {
  QPixmap picture(16, 16);
  picture.fill(Qt::transparent);
  QPainter p(&picture);
  p.drawText(picture.rect(), Qt::AlignCenter, QString(mark));
  return QIcon(picture);
}

// Ctrl is part of the shortcut unless bit 8 takes it away: 0 gives Ctrl, 1 gives Ctrl+Shift, 9
// gives Shift alone.
int shortcutModifiers(int32_t bits) {
  int m = (bits & 8) ? 0 : int(Qt::CTRL);
  if (bits & 1) m |= int(Qt::SHIFT);
  if (bits & 2) m |= int(Qt::ALT);
  if (bits & 4) m |= int(Qt::META);
  return m;
}

void dress(QAction* action, const ConItem& item) {
  action->setEnabled(item.Enabled);
  if (item.Checked) {
    const QChar mark = item.Mark.isEmpty() ? ConItem::defaultMark : item.Mark.at(0);
    if (mark == ConItem::defaultMark) {
      action->setCheckable(true);
      action->setChecked(true);
    } else {
      action->setIcon(markIcon(mark));
    }
  }
  QFont font = action->font();
  // compare() is nonzero when the names differ, so "system" in any case keeps the action's own
  // family.
  if (!item.Font.isEmpty() && item.Font.compare(QLatin1String("system"), Qt::CaseInsensitive))
    font.setFamily(item.Font);
  const int32_t bits = item.styleBits();
  font.setBold(bits & 1);
  font.setItalic(bits & 2);
  font.setUnderline(bits & 4);
  action->setFont(font);
  if (!item.commandKey.isEmpty()) {
    action->setShortcut(QKeySequence(shortcutModifiers(item.commandKeyModifiers) |
                                     QKeySequence(item.commandKey.left(1))[0].key()));
    action->setShortcutVisibleInContextMenu(true);
  }
}

}  // namespace

void qtMenuPresenter::build(HCMenu& menu, QMenu& into, bool help) {
  int32_t position = 0;
  for (const auto& item : menu.Items) {
    if (!item->Visible) continue;
    // Counted before the separator test: separators take a position, hidden items do not. For A, a
    // hidden item, a separator and B, the positions are A 1, separator 2, B 3.
    ++position;
    if (item->isSeparator()) {
      into.addSeparator();
      continue;
    }
    const QString text = QString(item->IndentLevel * 4, QLatin1Char(' ')) + item->shownText();
    if (item->Hierarchical && item->HierMenu) {
      QMenu* sub = into.addMenu(text);  // owned by `into`
      dress(sub->menuAction(), *item);
      if (item->HierSelectable) {
        QAction* self = sub->addAction(text);
        dress(self, *item);
        // Tagged with the outer menu's number and position, so choosing this entry reads as
        // choosing the parent item.
        tag(self, menu.LastMenu, position);
        sub->addSeparator();
      }
      build(*item->HierMenu, *sub, false);
      continue;
    }
    QAction* action = into.addAction(text);
    dress(action, *item);
    tag(action, menu.LastMenu, position);
  }
  if (help) {
    into.addSeparator();
    QString text = menu.HelpString;
    tag(into.addAction(text.replace(QLatin1Char('&'), QStringLiteral("&&"))), helpMarker, 0);
  }
}

menuChoice qtMenuPresenter::choiceOf(const QAction* action) {
  // No action (the menu was dismissed) or one without a tag gives the default choice.
  if (!action || !action->data().canConvert<QPoint>()) return {};
  const QPoint p = action->data().toPoint();
  if (p.x() == helpMarker) return {3, 0, 0};
  return {1, p.x(), p.y()};
}

QSize qtMenuPresenter::menuSize(HCMenu& top) {
  QMenu menu;
  build(top, menu, top.UseHelp);
  return menu.sizeHint();
}

menuChoice qtMenuPresenter::show(HCMenu& top, QPoint at, int32_t popUpItem) {
  QMenu menu;
  build(top, menu, top.UseHelp);
  QAction* under = nullptr;
  int32_t position = 0;
  for (QAction* a : menu.actions()) {
    if (a->data().toPoint().x() == helpMarker) break;
    // Each shown item made one action, so this count matches build()'s positions. A popUpItem of 0
    // matches nothing and leaves `under` null.
    if (++position == popUpItem) under = a;
  }
  return choiceOf(menu.exec(at, under));
}

}  // namespace quillet
