/*
 * Checks the groups menu through a real recipient list and button, with fakes for the host, the
 * groups and the menu's display. A test fills the groups, calls make, then either presses the
 * button with a prepared choice or calls the key handler, and compares the selected rows. Group
 * names that look like the menu's own items recur, to prove that position and not text decides.
 */
#include <gtest/gtest.h>

#include <QMenu>

#include "editing/typeAhead.h"
#include "mainwindow/groupsPopUp.h"
#include "mainwindow/recipientList.h"
#include "mainwindow/testRecipientList.h"
#include "widgets/bevelPopUp.h"
#include "widgets/qtMenuPresenter.h"

namespace quillet {
namespace {

// Adds the groups, the button and a fake presenter to the recipient list's fixture. The
// `recipients` member stays null until make is called.
class groupsPopUpTest : public recipientListTest {
 protected:
  groupsPopUpTest() {
    addUsers({"Ann", "Bob", "Cy", "Dee"});
    destinations->setDefault(true);  // "Me"
    // Set before make, so that a press is answered by the fake with the position in `menus` and no
    // real menu opens.
    button.presenter = &menus;
  }
  void make() {
    recipients = std::make_unique<recipientList>(box, strip, button, *destinations, host, groups);
    // Reads the `shift` member at each call, so a test can press and release the key between
    // steps.
    recipients->shiftDown = [this] { return shift; };
  }
  // Each item as text, then " ^" and the modifiers and key when it has a command key.
  QStringList menuItems() const {
    QStringList shown;
    for (const auto& item : button.Menu->Items) {
      // A true separator becomes "--", which keeps it apart from a group named "-". "All ^10"
      // reads as modifiers 1 and key 0, "Edit Groups… ^0J" as modifiers 0 and key J.
      QString text = item->isSeparator() ? QStringLiteral("--") : item->Text;
      if (!item->commandKey.isEmpty())
        text += QStringLiteral(" ^%1%2").arg(item->commandKeyModifiers).arg(item->commandKey);
      shown << text;
    }
    return shown;
  }
  // Presses the button and chooses the item at `position` of the menu then shown.
  void choose(int32_t position) {
    menus.position = position;
    button.Event_MouseDown(0, 0);
  }

  typeAhead strip;
  bevelPopUp button;
  fakeRecipientHost host;
  testGroups groups;
  fakeMenuPresenter menus;
  bool shift = false;
  std::unique_ptr<recipientList> recipients;
};

struct menuCase {
  const char* name;
  QStringList groupNames;
  QStringList items;
};

TEST_F(groupsPopUpTest, MenuLists) {
  QStringList ten;
  // Zero-padded to two digits: plain "G10" would sort before "G2", and the tenth group would not
  // be the one without a key.
  for (int i = 1; i <= 10; ++i) ten << QStringLiteral("G%1").arg(i, 2, 10, QLatin1Char('0'));
  const menuCase cases[] = {
      {"no groups", {}, {"All ^10", "--", "Edit Groups… ^0J"}},
      {"sorted with keys",
       {"Sales", "admin", "Dev"},
       {"All ^10", "--", "admin ^11", "Dev ^12", "Sales ^13", "--", "Edit Groups… ^0J"}},
      {"a tenth group has no key",
       ten,
       {"All ^10", "--", "G01 ^11", "G02 ^12", "G03 ^13", "G04 ^14", "G05 ^15", "G06 ^16",
        "G07 ^17", "G08 ^18", "G09 ^19", "G10", "--", "Edit Groups… ^0J"}},
      {"names like the menu's own",
       {"Edit Groups…", "-", "All"},
       {"All ^10", "--", "- ^11", "All ^12", "Edit Groups… ^13", "--", "Edit Groups… ^0J"}},
  };
  make();
  for (const menuCase& c : cases) {
    SCOPED_TRACE(c.name);
    groups.table.clear();
    for (const QString& name : c.groupNames) groups.table.set(name, "Ann");
    // The table was changed behind the menu's back, so it is rebuilt by hand here; a press would
    // do the same.
    recipients->groupsMenu().refreshGroups();
    EXPECT_EQ(menuItems(), c.items);
  }
}

// Every group selects its members by its place in the menu, whatever its name.
TEST_F(groupsPopUpTest, ChoosingActsByPosition) {
  // Sorted, these are "-", "All", "Edit Groups…" and "Gone", at positions 2 to 5, with a separator
  // at 6 and the real editor item at 7. "dee" must find "Dee" whatever the case, and "Gone" has no
  // member in the list, so choosing it must leave nothing selected.
  groups.setGroups({{"Edit Groups…", "Ann;Bob"}, {"-", "Cy"}, {"All", "dee"}, {"Gone", "Nobody"}});
  make();
  const struct {
    int32_t position;
    QStringList selected;
  } choices[] = {
      {2, {"Cy"}}, {3, {"Dee"}}, {4, {"Ann", "Bob"}}, {5, {}}, {0, {"Ann", "Bob", "Cy", "Dee"}}};
  for (const auto& c : choices) {
    SCOPED_TRACE(c.position);
    choose(c.position);
    // Position 0 is expected to select the four users but not "Me", which is also in the list.
    EXPECT_EQ(selectedRows(), c.selected);
  }
  EXPECT_EQ(host.editorShown, 0);
  choose(7);  // the real "Edit Groups…"
  EXPECT_EQ(host.editorShown, 1);
  const int resets = host.idleResets;
  choose(-1);  // closed without a choice: nothing changes but the idle count
  EXPECT_EQ(selectedRows(), (QStringList{"Ann", "Bob", "Cy", "Dee"}));
  EXPECT_EQ(host.idleResets, resets + 1);
}

TEST_F(groupsPopUpTest, ShiftAddsTheMembersAndKeysCountGroups) {
  groups.setGroups({{"Front", "Ann;Bob"}, {"Back", "Cy;Me"}});
  make();
  // Dee is in neither group, so she shows whether a choice adds to the selection or replaces it.
  recipients->selectDestsFromString("Dee");
  shift = true;
  EXPECT_TRUE(recipients->groupsMenu().selectGroupByKey(1));  // Back
  EXPECT_EQ(selectedRows(), (QStringList{"Cy", "Dee", "Me"}));
  EXPECT_FALSE(recipients->groupsMenu().selectGroupByKey(3));  // no third group
  // A refused key must leave the selection alone, even with Shift down.
  EXPECT_EQ(selectedRows(), (QStringList{"Cy", "Dee", "Me"}));
  shift = false;
  // Back is at 2 and Front at 3. Without Shift the group replaces Cy, Dee and Me.
  choose(3);  // Front
  EXPECT_EQ(selectedRows(), (QStringList{"Ann", "Bob"}));
  recipients->selectDestsFromGroup("");
  EXPECT_TRUE(selectedRows().isEmpty());
}

TEST_F(groupsPopUpTest, NamesShowAsTheyAre) {
  groups.setGroups({{"R&D", "Ann"}, {"-", "Bob"}});
  make();
  HCMenu& menu = *button.Menu;
  menu.MakeMe();
  QMenu shown;
  // Goes through the real presenter, since the fake one would not show how Qt treats "&" and "-"
  // in a name.
  qtMenuPresenter::build(menu, shown, false);
  QStringList texts;
  for (QAction* action : shown.actions()) texts << (action->isSeparator() ? "--" : action->text());
  menu.Cleanup(int32_t(menu.HArray.size()) - 1);
  // A QMenu shows "&&" as one "&".
  EXPECT_EQ(texts, (QStringList{"All", "--", "-", "R&&D", "--", "Edit Groups…"}));
}

}  // namespace
}  // namespace quillet
