/*
 * Builds the groups menu and turns a choice or a digit key into a selection in the recipient list.
 * Each press of the button runs refreshGroups, which fills the menu and the sorted shownGroups
 * together; groups_bvb_Change later maps the chosen position back to an index in that list. The
 * two must therefore always be rebuilt as a pair. Keys take the same path without the menu,
 * through selectGroupByKey.
 */
#include "mainwindow/groupsPopUp.h"

#include <QPixmap>
#include <algorithm>

#include "core/betaStuff.h"
#include "core/ui/pictureFiles.h"
#include "mainwindow/recipientGroups.h"
#include "mainwindow/recipientList.h"
#include "mainwindow/recipientListHost.h"
#include "widgets/bevelPopUp.h"

namespace quillet {

namespace {

// The command key of the Edit menu's Groups item (Control-J), which opens the same editor.
const QString editGroupsKey = QStringLiteral("J");
constexpr int32_t firstGroupPosition = 2;  // after "All" and a separator

std::shared_ptr<ConItem> item(const QString& text, const QString& key, int32_t modifiers) {
  auto made = std::make_shared<ConItem>(text);
  made->commandKey = key;
  made->commandKeyModifiers = modifiers;
  return made;
}

}  // namespace

groupsPopUp::groupsPopUp(bevelPopUp& groups_bvb, recipientGroups& groups, recipientList& recipients,
                         recipientListHost& host)
    : groups_bvb(groups_bvb), groups(groups), recipients(recipients), host(host) {
  groups_bvb.setFocusPolicy(Qt::NoFocus);
  groups_bvb.setCaption(QString());
  groups_bvb.setIcon(pictureFiles::pixmap(QStringLiteral(":/quillet5/groups.png")));
  refreshGroups();
  QObject::connect(&groups_bvb, &bevelPopUp::MouseDown, &groups_bvb,
                   betaStuff::guardedSlot([this](int, int) { refreshGroups(); }));
  QObject::connect(&groups_bvb, &bevelPopUp::Change, &groups_bvb,
                   betaStuff::guardedSlot([this](HCMenu* chosen) { groups_bvb_Change(chosen); }));
}

void groupsPopUp::refreshGroups() {
  if (!groups_bvb.Menu)
    groups_bvb.Menu = std::make_shared<HCMenu>();
  else
    groups_bvb.Menu->RemoveAll();
  HCMenu& menu = *groups_bvb.Menu;
  shownGroups = groups.groupNames();
  // Case is ignored first, so "admin" comes before "Dev". Names that differ only in case are then
  // ordered by their exact characters, so their places and digits don't depend on the order
  // groupNames gives.
  std::sort(shownGroups.begin(), shownGroups.end(), [](const QString& a, const QString& b) {
    const int folded = a.compare(b, Qt::CaseInsensitive);
    return folded != 0 ? folded < 0 : a < b;
  });
  menu.Items.push_back(item(QStringLiteral("All"), QStringLiteral("0"), 1));
  if (!shownGroups.isEmpty()) {
    menu.Items.push_back(std::make_shared<ConItem>(QStringLiteral("-")));
    for (int32_t n = 1; n <= shownGroups.size(); ++n) {
      auto group = item(shownGroups[n - 1], n <= 9 ? QString::number(n) : QString(), 1);
      // Marks the text as a plain name, so that a group called "-" is not taken for a separator.
      group->literal = true;
      menu.Items.push_back(group);
    }
  }
  menu.Items.push_back(std::make_shared<ConItem>(QStringLiteral("-")));
  menu.Items.push_back(item(QStringLiteral("Edit Groups…"), editGroupsKey, 0));
}

void groupsPopUp::groups_bvb_Change(HCMenu* menu) {
  host.resetIdleTimer();
  if (!menu || menu->SelectedItem < 0) return;
  const int32_t position = menu->SelectedItem;
  if (position == 0) {
    recipients.selectAllDests();
  } else if (position == int32_t(menu->Items.size()) - 1) {
    // This test must come before the group index: without groups the menu is "All", separator,
    // "Edit Groups…", so position 2 is the editor and not the first group.
    host.showGroupsEditor();
  } else {
    // With three groups, positions 2 to 4 give 0 to 2. The separators at 1 and 5 give -1 and 3,
    // which the range check drops.
    const int32_t group = position - firstGroupPosition;
    if (group >= 0 && group < shownGroups.size())
      recipients.selectDestsFromGroup(shownGroups[group]);
  }
}

bool groupsPopUp::selectGroupByKey(int32_t n) {
  host.resetIdleTimer();
  // The menu may not have been opened since the groups changed, so the list is renewed before the
  // digit is counted in it.
  refreshGroups();
  if (n == 0) {
    recipients.selectAllDests();
    return true;
  }
  if (n < 1 || n > 9 || n > shownGroups.size()) return false;
  recipients.selectDestsFromGroup(shownGroups[n - 1]);
  return true;
}

}  // namespace quillet
