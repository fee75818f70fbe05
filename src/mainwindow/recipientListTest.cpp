/*
 * Tests recipientList against fakes of its host, groups and menus, by calling its event methods or
 * by sending Qt key events to the list. One fixture has three users and covers typing, selecting
 * and the colour menu. The other has 2000 users and the user's own row, and counts how often the
 * host is told of a change. Both build on recipientListTest, and the tests read their results from
 * the selected rows, the strip and what the fakes recorded.
 */
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QTest>
#include <functional>

#include "editing/typeAhead.h"
#include "mainwindow/ZQdestsListBoxHandler.h"
#include "mainwindow/groupsPopUp.h"
#include "mainwindow/recipientList.h"
#include "mainwindow/testRecipientList.h"
#include "widgets/bevelPopUp.h"

namespace quillet {
namespace {

class recipientListWindowTest : public recipientListTest {
 protected:
  recipientListWindowTest() {
    // "Jo Bee" and "John Cee" share their first two letters, so typing "jo" stays on the first of
    // them and only the "h" moves the guess on.
    addUsers({"Ann Lee", "Jo Bee", "John Cee"});
    recipients = std::make_unique<recipientList>(box, strip, button, *destinations, host, groups);
    recipients->presenter = &menus;
  }

  // Keys by name: "Return", "S-Return" (with Shift), "BS", "Left", "Esc", "Up", "Tab",
  // "C-a" (with Control); anything else is typed as it is.
  bool press(const QString& name) {
    using namespace editKeys;
    // The answer is that of dests_lb_KeyDown: whether the key was consumed.
    if (name == "Return") return recipients->dests_lb_KeyDown(key(returnKey), false, false);
    if (name == "S-Return") return recipients->dests_lb_KeyDown(key(returnKey), true, false);
    if (name == "BS") return recipients->dests_lb_KeyDown(key(backspace), false, false);
    if (name == "Left") return recipients->dests_lb_KeyDown(key(left), false, false);
    if (name == "Esc") return recipients->dests_lb_KeyDown(key(escape), false, false);
    if (name == "Up") return recipients->dests_lb_KeyDown(key(up), false, false);
    if (name == "Tab") return recipients->dests_lb_KeyDown(key(tab), false, false);
    if (name == "C-a") return recipients->dests_lb_KeyDown("a", false, true);
    return recipients->dests_lb_KeyDown(name, false, false);
  }

  // The controls and fakes are declared before `recipients`, which refers to them. Members are
  // destroyed in reverse order, so it goes first.
  typeAhead strip;
  bevelPopUp button;
  fakeRecipientHost host;
  testGroups groups;
  fakeMenuPresenter menus;
  std::unique_ptr<recipientList> recipients;
};

// One run of typing: the keys go through press() in turn and the other fields describe the state
// after the last one. lastConsumed is the answer to that last key alone.
struct typingCase {
  const char* name;
  QStringList keys;
  QStringList selected;  // afterwards; Ann Lee is selected before the keys
  QString known, guess;  // the strip afterwards
  QString clue;          // destClue afterwards
  bool lastConsumed;
  bool returnSends = false;
};

TEST_F(recipientListWindowTest, TypeAhead) {
  // The strip shows the name's capitals while destClue keeps the letters as typed, so "j" gives
  // "J" beside "j". In the case of "j" and "x" no name begins with "jx": the "x" is dropped, and
  // the row, strip and clue are those of "j" alone.
  const typingCase cases[] = {
      {"a letter guesses", {"j"}, {"Jo Bee"}, "J", "o Bee", "j", true},
      {"more letters keep the guess", {"j", "o"}, {"Jo Bee"}, "Jo", " Bee", "jo", true},
      {"the guess moves on", {"j", "o", "h"}, {"John Cee"}, "Joh", "n Cee", "joh", true},
      {"Return commits", {"j", "o", "h", "Return"}, {"John Cee"}, "", "", "", true},
      {"semicolon commits", {"j", "o", "h", ";"}, {"John Cee"}, "", "", "", true},
      {"no match drops the letter", {"j", "x"}, {"Jo Bee"}, "J", "o Bee", "j", true},
      {"Shift-Return deselects the guess", {"j", "S-Return"}, {}, "", "", "", true},
      {"Backspace steps back", {"j", "o", "h", "BS"}, {"Jo Bee"}, "Jo", " Bee", "jo", true},
      {"Backspace to nothing keeps the guess", {"j", "BS"}, {"Jo Bee"}, "", "", "", true},
      {"Backspace with nothing typed", {"BS"}, {}, "", "", "", true},
      {"Backspace after a miss", {"x", "BS"}, {}, "", "", "", true},
      {"keys in no name do nothing", {"Left", "Esc"}, {"Ann Lee"}, "", "", "", true},
      {"Control keys pass and keep the text", {"j", "C-a"}, {"Jo Bee"}, "J", "o Bee", "j", false},
      {"arrows start over", {"j", "Up"}, {"Jo Bee"}, "", "", "", false},
      {"Tab starts over", {"j", "Tab"}, {"Jo Bee"}, "", "", "", false},
      {"Return that sends commits nothing",
       {"j", "Return"},
       {"Jo Bee"},
       "J",
       "o Bee",
       "j",
       true,
       true},
  };
  for (const typingCase& c : cases) {
    SCOPED_TRACE(c.name);
    // All cases share one recipientList, and some end with text still typed. Gaining focus empties
    // destClue and destGuess and losing it empties the strip, so nothing is carried into the next
    // case.
    recipients->dests_lb_GotFocus();
    recipients->dests_lb_LostFocus();
    recipients->selectDestsFromString("Ann Lee");
    host.returnSends = c.returnSends;
    bool consumed = false;
    for (const QString& key : c.keys) consumed = press(key);
    EXPECT_EQ(selectedRows(), c.selected);
    EXPECT_EQ(strip.knownText, c.known);
    EXPECT_EQ(strip.guessText, c.guess);
    EXPECT_EQ(recipients->destClue, c.clue);
    EXPECT_EQ(consumed, c.lastConsumed);
  }
}

TEST_F(recipientListWindowTest, KeysTypedInTheListReachIt) {
  box.show();
  box.setFocus();
  // Shift alone gives an empty key string, which the event filter passes on before it can reach
  // the type-ahead.
  QTest::keyClick(&box, Qt::Key_Shift, Qt::ShiftModifier);  // types nothing: no guess
  EXPECT_TRUE(selectedRows().isEmpty());
  QTest::keyClicks(&box, "joh");
  EXPECT_EQ(selectedRows(), QStringList{"John Cee"});
  QTest::keyClick(&box, Qt::Key_Return);
  EXPECT_EQ(strip.knownText, "");
  EXPECT_GT(host.enabled, 0);  // each selection change re-evaluates the buttons
}

TEST_F(recipientListWindowTest, DoubleClickSendsOnlyWhenSendIsEnabled) {
  recipients->dests_lb_DoubleClick();
  EXPECT_EQ(host.sent, 0);
  host.canSend = true;
  recipients->dests_lb_DoubleClick();
  EXPECT_EQ(host.sent, 1);
}

TEST_F(recipientListWindowTest, SelectAllLeavesOwnRowAlone) {
  destinations->setDefault(true);  // "Me"
  ASSERT_EQ(rows(), (QStringList{"Ann Lee", "Jo Bee", "John Cee", "Me"}));
  recipients->selectAllDests();
  EXPECT_EQ(selectedRows(), (QStringList{"Ann Lee", "Jo Bee", "John Cee"}));
  // The own row is selected by hand first. Select All adds the other three and does not take it
  // out, which makes four.
  recipients->handler().selectDest("Me");
  recipients->selectAllDests();
  EXPECT_EQ(selectedRows().size(), 4);
  // A name without a row leaves nothing selected, so the rows found after the menu command can
  // only come from that command.
  recipients->selectDestsFromString("nobody");
  EXPECT_TRUE(selectedRows().isEmpty());
  EXPECT_FALSE(box.menuHandler("EditSelectAll"));  // the command goes on, as a list's does
  EXPECT_EQ(selectedRows(), (QStringList{"Ann Lee", "Jo Bee", "John Cee"}));
}

// The colour menu on a row: chosen colour, cancelled, and the user gone while the picker was up.
TEST_F(recipientListWindowTest, SetColorAlwaysSavesTheList) {
  const color red{255, 0, 0};
  // This shared pointer keeps the entry alive after its removal from the directory, so its colour
  // can still be read below.
  const auto entry = destinations->getDestination("Jo Bee");
  const color before = entry->displayColor;
  menus.position = 0;
  bool accept = false;
  bool removeMeanwhile = false;
  QString prompt;
  // The fake picker writes red even when it answers false. The colour must therefore stay
  // unchanged because of the answer, not because nothing was picked.
  recipients->pickColor = [&](const QString& asked, color& picked) {
    prompt = asked;
    picked = red;
    if (removeMeanwhile) destinations->delete_("Jo Bee", directory.clock, true);
    return accept;
  };

  // Row 1 is "Jo Bee". This first round is cancelled, and the list is still saved once.
  const int saves = destinations->saves;
  EXPECT_TRUE(recipients->dests_lb_CellClick(1, true, QPoint()));
  EXPECT_EQ(menus.shown, QStringList{"Set Color..."});
  EXPECT_EQ(prompt, "Pick color for Jo Bee:");
  EXPECT_EQ(entry->displayColor, before);
  EXPECT_EQ(destinations->saves, saves + 1);

  accept = true;
  // The picker now accepts but removes the user before it returns. The lookup after the picker no
  // longer finds the same entry, so the colour is not set, while the save count still rises by
  // one.
  removeMeanwhile = true;
  recipients->dests_lb_CellClick(1, true, QPoint());
  EXPECT_EQ(entry->displayColor, before);
  EXPECT_EQ(destinations->saves, saves + 2);

  // A plain click opens no menu and saves nothing; the last save count would show it otherwise.
  ASSERT_EQ(recipients->dests_lb_CellClick(0, false, QPoint()), false);  // a plain click
  // The picker still asks for the removal of "Jo Bee", but the entry being coloured is now "Ann
  // Lee", which is still listed and so turns red.
  recipients->dests_lb_CellClick(0, true, QPoint());
  EXPECT_EQ(destinations->getDestination("Ann Lee")->displayColor, red);
  EXPECT_EQ(destinations->saves, saves + 3);
}

// An office near the list's limit: each change of the selection that touches many rows, made
// by the person or by the list's own news, tells the window once (it re-reads the selection for
// its buttons each time); one telling a row made Select All over 10,000 names cost the square
// of the list and held the program for most of a minute.
class recipientListBulkTest : public recipientListTest {
 protected:
  static constexpr int users = 2000;
  // Numbers are padded to four digits, so 7 gives "User 0007" and alphabetical order is also
  // numeric order.
  static QString user(int i) { return QStringLiteral("User %1").arg(i, 4, 10, QLatin1Char('0')); }

  recipientListBulkTest() {
    destinations->setDefault(true);  // "Me", among the users
    QStringList all, evens, firstHalf;
    for (int i = 0; i < users; ++i) {
      all << user(i);
      if (i % 2 == 0) evens << user(i);
      if (i < users / 2) firstHalf << user(i);
    }
    addUsers(all);
    groups.setGroups({{"Evens", evens.join(';')}, {"First half", firstHalf.join(';')}});
    // Keeps the names that end in an odd digit, which is 1000 of the 2000.
    odds = all.filter(QRegularExpression("[13579]$")).join(';');
    recipients = std::make_unique<recipientList>(box, strip, button, *destinations, host, groups);
    // Replaces the keyboard query, so a step decides for itself whether Shift counts as down.
    recipients->shiftDown = [this] { return shift; };
  }

  typeAhead strip;
  bevelPopUp button;
  fakeRecipientHost host;
  testGroups groups;
  std::unique_ptr<recipientList> recipients;
  QString odds;
  bool shift = false;
};

TEST_F(recipientListBulkTest, EveryBulkChangeTellsTheWindowOnce) {
  // The extra row is the user's own, "Me".
  ASSERT_EQ(box.rowCount(), users + 1);
  // The steps run in this order and each starts from the selection the one before it left, so
  // moving or removing one can change the counts expected later.
  const struct {
    const char* name;
    std::function<void()> change;
    int selected;  // afterwards
  } steps[] = {
      {"Select All", [&] { recipients->selectAllDests(); }, users},
      {"clearing", [&] { recipients->handler().clearAllSelections(); }, 0},
      {"Edit > Select All", [&] { box.menuHandler("EditSelectAll"); }, users},
      {"a group", [&] { recipients->selectDestsFromGroup("Evens"); }, users / 2},
      {"a group added with Shift",
       [&] {
         // The 1000 even users are still selected from the step before. "First half" names users 0
         // to 999, of whom 500 are even and selected already, so 500 rows are added and 1500 are
         // selected: users / 2 + users / 4.
         shift = true;
         recipients->selectDestsFromGroup("First half");
         shift = false;
       },
       users / 2 + users / 4},
      {"All in the groups pop-up", [&] { recipients->groupsMenu().selectGroupByKey(0); }, users},
      {"names", [&] { recipients->selectDestsFromString(odds); }, users / 2},
      {"a list merged from a server", [&] { destinations->refreshStatusClients(QString()); },
       users / 2},
      {"a typed name", [&] { recipients->handler().setCurrentSelections(user(7)); }, 1},
      {"names again", [&] { recipients->selectDestsFromString(odds); }, users / 2},
      {"the groups pop-up's nothing", [&] { recipients->selectDestsFromGroup(QString()); }, 0},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.name);
    // Set back just before the change, so the count below belongs to this step alone.
    host.enabled = 0;
    step.change();
    EXPECT_EQ(selectedRows().size(), step.selected);
    // Holds after each step, since no group or list of names here contains "Me" and Select All
    // leaves the own row out.
    EXPECT_FALSE(selectedRows().contains("Me"));
    EXPECT_EQ(host.enabled, 1);
  }
}

// Peers coming on and going off change pictures, not the selection: the window is not told.
TEST_F(recipientListBulkTest, PeersComingOnLineLeaveTheSelectionAlone) {
  recipients->selectAllDests();
  // Selecting everybody has told the window already; from here only the peers' changes count.
  host.enabled = 0;
  // Every second user goes off and comes back on: 1000 removals and 1000 returns on selected rows,
  // none of which may reach the host as a selection change.
  for (int i = 0; i < users; i += 2) destinations->setUnavailable(user(i));
  for (int i = 0; i < users; i += 2)
    destinations->addTCPIP(user(i), QStringLiteral("10.0.0.9"), true, {}, QStringLiteral("5.0"), {},
                           true);
  EXPECT_EQ(host.enabled, 0);
  EXPECT_EQ(selectedRows().size(), users);
  EXPECT_EQ(box.rowPicture(0), destPicture::destOn);
}

}  // namespace
}  // namespace quillet
