#include <gtest/gtest.h>

#include <QTest>

#include "editing/typeAhead.h"
#include "mainwindow/ZQdestsListBoxHandler.h"
#include "mainwindow/recipientList.h"
#include "mainwindow/testRecipientList.h"
#include "widgets/bevelPopUp.h"

namespace quillet {
namespace {

class recipientListWindowTest : public recipientListTest {
 protected:
  recipientListWindowTest() {
    addUsers({"Ann Lee", "Jo Bee", "John Cee"});
    recipients = std::make_unique<recipientList>(box, strip, button, *destinations, host, groups);
    recipients->presenter = &menus;
  }

  // Keys by name: "Return", "S-Return" (with Shift), "BS", "Left", "Esc", "Up", "Tab",
  // "C-a" (with Control); anything else is typed as it is.
  bool press(const QString& name) {
    using namespace editKeys;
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

  typeAhead strip;
  bevelPopUp button;
  fakeRecipientHost host;
  testGroups groups;
  fakeMenuPresenter menus;
  std::unique_ptr<recipientList> recipients;
};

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
  recipients->handler().selectDest("Me");
  recipients->selectAllDests();
  EXPECT_EQ(selectedRows().size(), 4);
  recipients->selectDestsFromString("nobody");
  EXPECT_TRUE(selectedRows().isEmpty());
  EXPECT_FALSE(box.menuHandler("EditSelectAll"));  // the command goes on, as a list's does
  EXPECT_EQ(selectedRows(), (QStringList{"Ann Lee", "Jo Bee", "John Cee"}));
}

// The colour menu on a row: chosen colour, cancelled, and the user gone while the picker was up.
TEST_F(recipientListWindowTest, SetColorAlwaysSavesTheList) {
  const color red{255, 0, 0};
  const auto entry = destinations->getDestination("Jo Bee");
  const color before = entry->displayColor;
  menus.position = 0;
  bool accept = false;
  bool removeMeanwhile = false;
  QString prompt;
  recipients->pickColor = [&](const QString& asked, color& picked) {
    prompt = asked;
    picked = red;
    if (removeMeanwhile) destinations->delete_("Jo Bee", directory.clock, true);
    return accept;
  };

  const int saves = destinations->saves;
  EXPECT_TRUE(recipients->dests_lb_CellClick(1, true, QPoint()));
  EXPECT_EQ(menus.shown, QStringList{"Set Color..."});
  EXPECT_EQ(prompt, "Pick color for Jo Bee:");
  EXPECT_EQ(entry->displayColor, before);
  EXPECT_EQ(destinations->saves, saves + 1);

  accept = true;
  removeMeanwhile = true;
  recipients->dests_lb_CellClick(1, true, QPoint());
  EXPECT_EQ(entry->displayColor, before);
  EXPECT_EQ(destinations->saves, saves + 2);

  ASSERT_EQ(recipients->dests_lb_CellClick(0, false, QPoint()), false);  // a plain click
  recipients->dests_lb_CellClick(0, true, QPoint());
  EXPECT_EQ(destinations->getDestination("Ann Lee")->displayColor, red);
  EXPECT_EQ(destinations->saves, saves + 3);
}

}  // namespace
}  // namespace quillet
