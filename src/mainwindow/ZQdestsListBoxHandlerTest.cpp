#include <gtest/gtest.h>

#include <functional>

#include "mainwindow/ZQdestsListBoxHandler.h"
#include "mainwindow/testRecipientList.h"
#include "widgets/bevelPopUp.h"

namespace quillet {
namespace {

class ZQdestsListBoxHandlerTest : public recipientListTest {
 protected:
  ZQdestsListBoxHandlerTest() {
    addUsers({"Ann", "Bob", "Cy", "Dee", "Eve", "Fay"});
    handler = std::make_unique<ZQdestsListBoxHandler>(box, *destinations, &button, false);
    handler->commandKeyDown = [this] { return command; };
  }

  // The long lists: `count` more users, "User 0000" on, with no handler on the small list to
  // rebuild for each.
  void addUsersWithoutHandler(int count) {
    handler.reset();
    QStringList many;
    for (int i = 0; i < count; ++i)
      many << QStringLiteral("User %1").arg(i, 4, 10, QLatin1Char('0'));
    addUsers(many);
  }

  bevelPopUp button;
  bool command = false;
  std::unique_ptr<ZQdestsListBoxHandler> handler;
};

TEST_F(ZQdestsListBoxHandlerTest, ColumnsUnlessKept) {
  EXPECT_EQ(box.columnCount(), 2);
  destsListBox other;
  ZQdestsListBoxHandler keeping(other, *destinations, nullptr, true);
  EXPECT_EQ(other.columnCount(), 1);
}

// Each click is "row", "row cmd", "row shift" or "row cmd shift"; the marks after the clicks.
struct clickCase {
  const char* name;
  bool requireCmdKey;
  QStringList clicks;
  QStringList marked;
};

TEST_F(ZQdestsListBoxHandlerTest, ClickRules) {
  const clickCase cases[] = {
      {"click marks", false, {"1"}, {"Bob"}},
      {"second click unmarks", false, {"1", "1"}, {}},
      {"clicks add up", false, {"1", "3"}, {"Bob", "Dee"}},
      {"shift adds a range", false, {"1", "3 shift"}, {"Bob", "Cy", "Dee"}},
      {"shift before any click ranges from the top", false, {"2 shift"}, {"Ann", "Bob", "Cy"}},
      {"below the rows keeps marks", false, {"1", "9"}, {"Bob"}},
      {"required: plain click replaces", true, {"1", "3", "3"}, {"Dee"}},
      {"required: cmd click toggles", true, {"1", "3 cmd", "1 cmd"}, {"Dee"}},
      {"required: shift leaves exactly the range",
       true,
       {"0", "5 cmd", "2", "5 shift"},
       {"Cy", "Dee", "Eve", "Fay"}},
      {"required: below the rows unmarks", true, {"1", "9"}, {}},
      {"negative row ignored", true, {"1", "-1"}, {"Bob"}},
  };
  for (const clickCase& c : cases) {
    SCOPED_TRACE(c.name);
    handler->clearAllSelections();
    handler->lastRowClicked = 0;
    handler->setRequireCmdKey(c.requireCmdKey);
    for (const QString& click : c.clicks) {
      const QStringList words = click.split(' ');
      handler->doMouseUp(words[0].toInt(), words.contains("cmd"), words.contains("shift"));
    }
    EXPECT_EQ(selectedRows(), c.marked);
    EXPECT_EQ(button.getSmallNum(), c.marked.size());
  }
}

TEST_F(ZQdestsListBoxHandlerTest, KindsAndLists) {
  handler->doMouseUp(0, false, false);
  handler->setState(2);
  handler->doMouseUp(1, false, false);
  handler->doMouseUp(3, false, false);
  handler->setState(3);
  handler->doMouseUp(2, false, false);
  box.setSelected(4, true);  // selected by the list itself: no recipient
  EXPECT_EQ(marks(), (QStringList{"to", "cc", "bcc", "cc", "", ""}));

  list recipients;
  QString cc, bcc;
  handler->getLists(recipients, cc, bcc);
  ASSERT_EQ(recipients.len(), 4);
  EXPECT_EQ(recipients.get(3).toString(), "Dee");
  EXPECT_EQ(cc, "Bob;Dee");
  EXPECT_EQ(bcc, "Cy");

  // A new row and a rebuild keep each mark with its kind wherever the row goes, and Eve's
  // selection without a mark stays too: she is a recipient the person picked.
  addUser("Aaron");
  EXPECT_EQ(marks(), (QStringList{"", "to", "cc", "bcc", "cc", "", ""}));
  EXPECT_EQ(selectedRows(), (QStringList{"Ann", "Bob", "Cy", "Dee", "Eve"}));
  EXPECT_EQ(box.cellTag(5, 2).toInt(), 0);
  destinations->refreshStatusClients(QString());
  EXPECT_EQ(marks(), (QStringList{"", "to", "cc", "bcc", "cc", "", ""}));
  EXPECT_EQ(selectedRows(), (QStringList{"Ann", "Bob", "Cy", "Dee", "Eve"}));
  EXPECT_EQ(box.cellTag(5, 2).toInt(), 0);
  EXPECT_EQ(handler->lastRowHighlighted, 5);

  // A click on a row of another kind takes the current one.
  handler->doMouseUp(1, false, false);
  EXPECT_EQ(box.cell(1, 1), "bcc");
  handler->clearAllSelections();
  EXPECT_EQ(handler->sendState, 1);
  EXPECT_EQ(button.getCaption(), "to");
}

// Clearing reaches every mark, also one whose row the list deselected by itself, and leaves the
// rows as a fresh list has them.
TEST_F(ZQdestsListBoxHandlerTest, ClearingUnmarksEveryRow) {
  handler->setState(2);
  handler->selectDest("Bob", 2, -1);
  handler->selectDest("eve", 3, -1);
  box.setSelected(1, false);
  box.setSelected(5, true);
  handler->clearAllSelections();
  EXPECT_EQ(marks(), QStringList(6, QString()));
  EXPECT_TRUE(selectedRows().isEmpty());
  list recipients;
  QString cc, bcc;
  handler->getLists(recipients, cc, bcc);
  EXPECT_EQ(recipients.len(), 0);
  EXPECT_EQ(button.getSmallNum(), 0);
}

// Counts every read and write of a row.
class countingBox : public destsListBox {
 public:
  QString cell(int32_t row, int32_t column) const override {
    ++touches;
    return destsListBox::cell(row, column);
  }
  void setCell(int32_t row, int32_t column, const QString& text) override {
    ++touches;
    destsListBox::setCell(row, column, text);
  }
  QVariant cellTag(int32_t row, int32_t column) const override {
    ++touches;
    return destsListBox::cellTag(row, column);
  }
  void setCellTag(int32_t row, int32_t column, const QVariant& tag) override {
    ++touches;
    destsListBox::setCellTag(row, column, tag);
  }
  bool selected(int32_t row) const override {
    ++touches;
    return destsListBox::selected(row);
  }
  void setSelected(int32_t row, bool on) override {
    ++touches;
    destsListBox::setSelected(row, on);
  }
  mutable int64_t touches = 0;
};

// What an arriving message asks of the list (clear the marks, select its sender, read the
// recipients back) touches a few rows, however many the list holds: a burst of messages from
// thousands of users would otherwise cost each message the whole list.
TEST_F(ZQdestsListBoxHandlerTest, AnArrivalTouchesFewRowsOfALongList) {
  addUsersWithoutHandler(2000);
  countingBox longBox;
  ZQdestsListBoxHandler longList(longBox, *destinations, nullptr, false);
  ASSERT_EQ(longBox.rowCount(), 2006);
  for (const QString sender : {"User 1999", "user 0000", "User 1000", "Fay"}) {
    longBox.touches = 0;
    longList.clearAllSelections();
    longList.selectDest(sender);
    const list chosen = longList.getCurrentSelectionsAsList(false);
    EXPECT_LT(longBox.touches, 40) << sender.toStdString();
    ASSERT_EQ(chosen.len(), 1);
    EXPECT_TRUE(XJdestsListBoxHandler::sameName(chosen.get(0).toString(), sender));
    EXPECT_EQ(longList.getCurrentSelectionCount(), 1);
  }
  // A marked recipient is found and cleared the same way.
  longList.selectDest("User 0500", 2, -1);
  longBox.touches = 0;
  longList.clearAllSelections();
  EXPECT_LT(longBox.touches, 40);
  EXPECT_EQ(longBox.cell(longList.getDestRow("User 0500"), 1), "");
  EXPECT_EQ(longList.getCurrentSelectionCount(), 0);
}

// A user new to a long list costs a row of its own, not the list: a burst of messages from
// thousands of new names would otherwise sort and write every row for each. The other rows keep
// their places, marks and selection, and clearing still finds every mark.
TEST_F(ZQdestsListBoxHandlerTest, ANewUserTouchesFewRowsOfALongList) {
  addUsersWithoutHandler(2000);
  countingBox longBox;
  ZQdestsListBoxHandler longList(longBox, *destinations, nullptr, false);
  longList.selectDest("User 0500", 2, -1);
  longBox.setSelected(longList.getDestRow("User 1500"), true);  // picked without a mark
  for (const QString newName : {"User 0750 B", "Aaron", "user 9999", "Mid Name"}) {
    longBox.touches = 0;
    addUser(newName, newName != "user 9999");
    EXPECT_LT(longBox.touches, 40) << newName.toStdString();
  }
  EXPECT_EQ(longBox.rowCount(), 2010);
  EXPECT_EQ(longBox.cell(0, 0), "Aaron");
  EXPECT_EQ(longList.getDestRow("User 0750 B"), longList.getDestRow("User 0750") + 1);
  EXPECT_EQ(longBox.cell(2009, 0), "user 9999");
  EXPECT_EQ(longBox.cellTag(2009, 0).toString(), "2");
  EXPECT_EQ(longBox.cell(longList.getDestRow("User 0500"), 1), "cc");
  const list chosen = longList.getCurrentSelectionsAsList(false);
  ASSERT_EQ(chosen.len(), 2);
  EXPECT_EQ(chosen.get(0).toString(), "User 0500");
  EXPECT_EQ(chosen.get(1).toString(), "User 1500");
  longList.clearAllSelections();
  EXPECT_EQ(longBox.cell(longList.getDestRow("User 0500"), 1), "");
  EXPECT_EQ(longList.getCurrentSelectionCount(), 0);
}

// A full list drops a name to make room for each newcomer; a flood of names would otherwise cost
// a rebuild of every row per name. The other rows keep their places, marks and selection.
TEST_F(ZQdestsListBoxHandlerTest, AUserDroppedFromALongListTouchesFewRows) {
  addUsersWithoutHandler(2000);
  countingBox longBox;
  ZQdestsListBoxHandler longList(longBox, *destinations, nullptr, false);
  longList.selectDest("User 0500", 2, -1);
  longBox.setSelected(longList.getDestRow("User 1500"), true);  // picked without a mark
  auto drop = [&](const QString& name) {
    destinations->fileHash::delete_(name);
    longList.destinationRemoved(*destinations, name);
  };
  for (const QString name : {"User 0000", "User 0750", "User 1999"}) {
    longBox.touches = 0;
    drop(name);
    EXPECT_LT(longBox.touches, 40) << name.toStdString();
    EXPECT_EQ(longList.getDestRow(name), -1);
  }
  EXPECT_EQ(longBox.rowCount(), 2003);
  EXPECT_EQ(longBox.cell(longList.getDestRow("User 0751"), 0), "User 0751");
  EXPECT_EQ(longList.getDestRow("User 0751"), longList.getDestRow("User 0749") + 1);
  EXPECT_EQ(longBox.cell(longList.getDestRow("User 0500"), 1), "cc");
  addUser("User 0750", true);  // a newcomer after a drop still takes a row of its own
  EXPECT_EQ(longList.getDestRow("User 0751"), longList.getDestRow("User 0750") + 1);

  // The row of a recipient the person chose goes through a rebuild, which keeps the others.
  drop("User 1500");
  EXPECT_EQ(longBox.rowCount(), 2003);
  const list chosen = longList.getCurrentSelectionsAsList(false);
  ASSERT_EQ(chosen.len(), 1);
  EXPECT_EQ(chosen.get(0).toString(), "User 0500");
  EXPECT_EQ(longBox.cell(longList.getDestRow("User 0500"), 1), "cc");
}

// Marks given to many rows at once (everybody, a group, names) or taken away (clearing, the
// names again), and the list read anew with its marks, are each one change of the selection for
// whoever watches it: one a row cost the square of the list.
TEST_F(ZQdestsListBoxHandlerTest, MarksOnManyRowsAreOneChange) {
  addUsersWithoutHandler(2000);
  countingBox longBox;
  ZQdestsListBoxHandler longList(longBox, *destinations, nullptr, false);
  int told = 0;
  QObject::connect(&longBox, &destsListBox::selectionChange, [&] { ++told; });
  QStringList evens;
  for (int i = 0; i < 2000; i += 2)
    evens << QStringLiteral("User %1").arg(i, 4, 10, QLatin1Char('0'));
  const auto marked = [&](const QString& kind) {
    int count = 0;
    for (int32_t row = 0; row < longBox.rowCount(); ++row)
      count += longBox.cell(row, 1) == kind && longBox.selected(row);
    return count;
  };
  const struct {
    const char* name;
    std::function<void()> change;
    int to, cc;  // rows marked so afterwards
  } steps[] = {
      {"everybody", [&] { longList.selectAllDests(true); }, 2006, 0},
      {"a group as cc",
       [&] {
         longList.setState(2);
         longList.selectDestsFromString(evens.join(';'));
       },
       1006, 1000},
      {"the list read anew", [&] { destinations->refreshStatusClients(QString()); }, 1006, 1000},
      {"the group again unmarks it", [&] { longList.selectDestsFromString(evens.join(';')); }, 1006,
       0},
      {"clearing", [&] { longList.clearAllSelections(); }, 0, 0},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.name);
    const int32_t before = longBox.selectedCount();
    told = 0;
    step.change();
    EXPECT_EQ(marked("to"), step.to);
    EXPECT_EQ(marked("cc"), step.cc);
    EXPECT_EQ(longBox.selectedCount(), step.to + step.cc);
    EXPECT_LE(told, 1);
    EXPECT_GE(told, longBox.selectedCount() != before ? 1 : 0);
  }
}

TEST_F(ZQdestsListBoxHandlerTest, NamesGroupsAndAllToggle) {
  handler->selectDestsFromString("ann;cy;Nobody");
  EXPECT_EQ(selectedRows(), (QStringList{"Ann", "Cy"}));
  handler->selectDestsFromString("Ann;Cy");
  EXPECT_TRUE(selectedRows().isEmpty());

  handler->selectAllDests(true);
  EXPECT_EQ(selectedRows().size(), 6);
  handler->selectAllDests(true);
  EXPECT_TRUE(selectedRows().isEmpty());

  // Required, Command up: the names replace the marks; names no row holds unmark everything.
  handler->setRequireCmdKey(true);
  handler->selectDestsFromString("Bob");
  handler->selectDestsFromString("Dee");
  EXPECT_EQ(selectedRows(), QStringList{"Dee"});
  handler->selectDestsFromString("Nobody");
  EXPECT_TRUE(selectedRows().isEmpty());

  testGroups groups;
  groups.setGroups({{"Team", "Eve;Fay"}});
  handler->groups = &groups;
  handler->selectDestsFromGroup("team");
  EXPECT_EQ(selectedRows(), (QStringList{"Eve", "Fay"}));
  handler->selectDestsFromGroup("No such group");
  EXPECT_TRUE(selectedRows().isEmpty());
}

TEST_F(ZQdestsListBoxHandlerTest, ArrowKeysAndScrolling) {
  handler->lastRowHighlighted = -1;
  handler->doArrowKey(true);  // nothing highlighted: up does nothing
  EXPECT_TRUE(selectedRows().isEmpty());
  handler->doArrowKey(false);
  handler->doArrowKey(false);
  EXPECT_EQ(selectedRows(), QStringList{"Bob"});
  handler->lastRowHighlighted = 5;
  handler->doArrowKey(false);  // on the last row: nothing
  EXPECT_EQ(handler->lastRowHighlighted, 5);

  for (int i = 0; i < 30; ++i) addUser(QStringLiteral("Zz %1").arg(i, 2, 10, QLatin1Char('0')));
  box.resize(150, 5 * box.textLineHeight());
  box.show();
  handler->moveScrollBar(false, 2, true);  // in view: no scrolling
  EXPECT_EQ(box.scrollPosition(), 0);
  handler->selectDestListStable("Zz 20", true);
  EXPECT_EQ(box.scrollPosition(), handler->getDestRow("Zz 20"));
}

}  // namespace
}  // namespace quillet
