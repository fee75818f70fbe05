/*
 * Runs the handler against a destination list and a list box, and checks the rows, selection,
 * pictures and indexes that result. Most tests add users, build the handler, then change either
 * side and read the box back. The longest one adds users one at a time and compares the grown list
 * with one built afresh after each step, so a rebuild is the measure of a correct insertion.
 */
#include <gtest/gtest.h>

#include "mainwindow/XJdestsListBoxHandler.h"
#include "mainwindow/testRecipientList.h"

namespace quillet {
namespace {

class XJdestsListBoxHandlerTest : public recipientListTest {};

TEST_F(XJdestsListBoxHandlerTest, EmptyListAnswersNothing) {
  XJdestsListBoxHandler handler(box, *destinations, true, false);
  EXPECT_EQ(box.rowCount(), 0);
  EXPECT_EQ(handler.getCurrentSelections(), "");
  EXPECT_EQ(handler.getAllDestinations(false), "");
  EXPECT_EQ(handler.getCurrentSelectionsAsList(false).len(), 0);
  EXPECT_EQ(handler.getDestGuess("a"), -1);
  // An empty prefix matches any row, but here there is none to match.
  EXPECT_EQ(handler.getDestGuess(""), -1);
}

// The quit closes the node, and with it the destination list, while the main window still
// stands: the handler lets go of the list instead of reaching into it when it goes.
TEST_F(XJdestsListBoxHandlerTest, OutlivesItsDestinationList) {
  addUsers({"Ann Lee"});
  auto handler = std::make_unique<XJdestsListBoxHandler>(box, *destinations, true, false);
  destinations.reset();
  // The row is still in the box, so the name is found there and the missing destination list is
  // not asked.
  EXPECT_EQ(handler->selectDest("Ann Lee"), 0);
  // Ending the handler after the list checks that its destructor no longer tries to unregister.
  handler.reset();
}

TEST_F(XJdestsListBoxHandlerTest, RowsFollowSortAndKeepSelectionAcrossRebuild) {
  addUsers({"Ann Lee", "Bob Adams"});
  addUser("Hidden Person", true, true);
  XJdestsListBoxHandler handler(box, *destinations, true, true);
  // By last name, Adams comes before Lee.
  EXPECT_EQ(rows(), (QStringList{"Bob Adams", "Ann Lee"}));
  // Lower case on purpose: the lookup ignores case, and the selection must then follow the name
  // from row 0 to row 1 when the order changes.
  handler.selectDest("bob adams");
  handler.setSortByLastName(false);
  EXPECT_EQ(rows(), (QStringList{"Ann Lee", "Bob Adams"}));
  EXPECT_EQ(selectedRows(), QStringList{"Bob Adams"});
  // The index counts hidden destinations too.
  EXPECT_EQ(destinations->getDestination("Hidden Person")->index, 2);
}

TEST_F(XJdestsListBoxHandlerTest, SelectingHiddenDestinationBringsItBack) {
  addUsers({"Ann Lee", "Cy Dee"});
  addUser("Bea Hid", true, true);
  XJdestsListBoxHandler handler(box, *destinations, false, false);
  ASSERT_EQ(rows(), (QStringList{"Ann Lee", "Cy Dee"}));
  // Selected first, so that the rebuild caused by the next call has a selection to keep.
  handler.selectDest("Cy Dee");
  // The returned row is the one after the rebuild: the name comes back between the other two, at
  // 1.
  EXPECT_EQ(handler.selectDest("bea hid"), 1);
  EXPECT_EQ(destinations->getDestination("Bea Hid")->getData("h"), "");
  EXPECT_EQ(selectedRows(), (QStringList{"Bea Hid", "Cy Dee"}));
  EXPECT_EQ(handler.selectDest("Nobody"), -1);
}

TEST_F(XJdestsListBoxHandlerTest, StatusChangeUpdatesOneRowAndTellsTheList) {
  addUsers({"Ann Lee", "Bob Adams"});
  XJdestsListBoxHandler handler(box, *destinations, true, false);
  int told = 0;
  QObject::connect(&box, &destsListBox::statusChange, [&] { ++told; });
  handler.destinationStatusChanged("ann lee", "2");
  EXPECT_EQ(box.cellTag(0, 0).toString(), "2");
  EXPECT_EQ(box.rowPicture(0), destPicture::destOff);
  EXPECT_EQ(box.rowPicture(1), destPicture::destOn);
  // A name without a row must not count as a change, so `told` stays at 1.
  handler.destinationStatusChanged("Nobody", "2");
  EXPECT_EQ(told, 1);

  // Switching pictures off and on again must bring back the changed state of row 0, which shows
  // that the status outlives its picture.
  handler.setShowOnOff(false);
  EXPECT_EQ(box.rowPicture(0), destPicture::none);
  handler.setShowOnOff(true);
  EXPECT_EQ(box.rowPicture(0), destPicture::destOff);
  EXPECT_EQ(box.rowPicture(1), destPicture::destOn);
}

TEST_F(XJdestsListBoxHandlerTest, SelectionAsNamesTextsAndLists) {
  addUsers({"Ann Lee", "Bob Adams"});
  destinations->setDefault(true);  // "Me"
  XJdestsListBoxHandler handler(box, *destinations, false, false);
  ASSERT_EQ(rows(), (QStringList{"Ann Lee", "Bob Adams", "Me"}));
  // Mixes letter case and includes a name with no row. The answer comes back in the rows' own
  // spelling, without the unknown name.
  handler.setCurrentSelections("ann lee;Nobody;me");
  EXPECT_EQ(handler.getCurrentSelections(), "Ann Lee;Me");
  list withOwn = handler.getCurrentSelectionsAsList(false);
  list withoutOwn = handler.getCurrentSelectionsAsList(true);
  ASSERT_EQ(withOwn.len(), 2);
  EXPECT_EQ(withOwn.get(1).toString(), "Me");
  ASSERT_EQ(withoutOwn.len(), 1);
  EXPECT_EQ(withoutOwn.get(0).toString(), "Ann Lee");
  EXPECT_EQ(handler.getAllDestinations(true), "Ann Lee;Bob Adams");
  handler.setCurrentSelections("");
  EXPECT_TRUE(selectedRows().isEmpty());

  // selectDest adds to the selection, so two rows are selected before the clearing.
  handler.selectDest("Bob Adams");
  handler.selectDest("Me");
  handler.clearAllSelections();
  EXPECT_EQ(handler.getCurrentSelectionCount(), 0);

  // An unavailable user still has a status and is therefore selected; the own user "Me" is the one
  // left out.
  destinations->setUnavailable("Bob Adams");
  handler.selectAllOnDestinations();
  EXPECT_EQ(selectedRows(), (QStringList{"Ann Lee", "Bob Adams"}));
}

TEST_F(XJdestsListBoxHandlerTest, GuessFindsUpperRowByPrefix) {
  addUsers({"Ann Lee", "bea Cole", "Bob Adams"});
  XJdestsListBoxHandler handler(box, *destinations, false, false);
  // Two names begin with "b" in either case, and the upper one, in row 1, wins. The longer "bO"
  // passes it over and reaches row 2.
  EXPECT_EQ(handler.getDestGuess("B"), 1);
  EXPECT_EQ(handler.getDestGuess("bO"), 2);
  EXPECT_EQ(handler.getDestGuess(""), 0);
  // The prefix begins with a whole name but is longer than it, so it does not match.
  EXPECT_EQ(handler.getDestGuess("Ann Lee and more"), -1);
}

TEST_F(XJdestsListBoxHandlerTest, RebuildKeepsScrollPosition) {
  // The box is made too small for forty rows, so that there is something to scroll.
  box.resize(150, 120);
  QStringList many;
  for (int i = 0; i < 40; ++i) many << QStringLiteral("User %1").arg(i, 2, 10, QLatin1Char('0'));
  addUsers(many);
  XJdestsListBoxHandler handler(box, *destinations, true, false);
  box.show();
  box.setScrollPosition(20);
  // Makes sure the box really scrolled; if it had stayed at the top, the last check would say
  // nothing about keeping the place.
  ASSERT_EQ(box.scrollPosition(), 20);
  addUser("Zed New");  // a new destination gets a row of its own
  // Lets pending events of the box run before its scroll position is read.
  QCoreApplication::processEvents();
  EXPECT_EQ(box.rowCount(), 41);
  EXPECT_EQ(box.scrollPosition(), 20);
}

// A user new to the list gets the row a rebuild would give it, with its availability, in both
// orders, and the other rows keep theirs: added one by one, the rows read as a list made afresh.
TEST_F(XJdestsListBoxHandlerTest, NewUsersGoWhereARebuildPutsThem) {
  struct arrival {
    const char* name;
    bool on;
    bool hidden;
  };
  // The names vary what the sort keys are made from: letter case, commas, apostrophes, hyphens,
  // dots, a leading digit, and one, two or three words. Users with and without availability and
  // hidden ones are mixed in, so rows and indexes drift apart.
  const arrival arrivals[] = {
      {"Al Zane", true, false},        {"BOB Brown", true, false},
      {"Lee, Ann", false, false},      {"O'Hara", true, false},
      {"ann-marie Lee", true, false},  {"Cy Hid", true, true},
      {"0 Zero", false, false},        {"z", true, false},
      {"Ann Lee Jr.", true, false},    {"a.b c", true, false},
      {"Mid Name Last", false, false}, {"zz", true, true},
      {"Bob Adams-Cole", true, false}, {"bob", true, false},
  };
  for (const bool byLastName : {false, true}) {
    SCOPED_TRACE(byLastName ? "by last name" : "by name");
    // Each order starts with its own destination list, so the arrivals are new again in the second
    // round.
    destinationListTest place;
    std::unique_ptr<countingList> users = place.makeList();
    users->setDefault(true);  // "Me"
    for (const char* name : {"Ann Lee", "bob adams", "Zed"})
      users->addTCPIP(name, "10.0.0.9", true, {}, "5.0", {}, true);
    // Declared after the users and before the handler, so the handler goes first and can still
    // unregister from a living list.
    destsListBox growing;
    XJdestsListBoxHandler handler(growing, *users, true, byLastName);
    // A selected row among the arrivals shows whether an insertion moves the selection along with
    // its row.
    handler.selectDest("Zed");
    for (const arrival& a : arrivals) {
      SCOPED_TRACE(a.name);
      // A hidden user is hidden before the list hears of it.
      std::shared_ptr<XJdestination> made;
      ASSERT_EQ(users->makeIfNotDefined(a.name, made, {}, "5.0", {}, place.clock), "new");
      made->TCPIPdest.available = a.on;
      if (a.hidden) made->setData("h", "1");
      // Tells the handler of this one name, which is what lets it try a single row instead of a
      // rebuild.
      users->refreshStatusClients(a.name);

      // Describes each row as one text of name, status, picture number and selection, so a
      // difference in any of them fails the comparison and can be read in the message.
      auto rowsOf = [](const destsListBox& of) {
        QStringList shown;
        for (int32_t row = 0; row < of.rowCount(); ++row)
          shown << of.cell(row, 0) + " " + of.cellTag(row, 0).toString() + " " +
                       QString::number(int(of.rowPicture(row))) +
                       (of.selected(row) ? " selected" : "");
        return shown;
      };
      // Taken before the second handler is made: its rebuild writes the index of the same
      // destination objects, and the values left by the insertion would be lost.
      QList<int32_t> indexes;
      for (int32_t i = 0; i < users->len(); ++i)
        indexes << users->getDestination(users->nthKey(i))->index;
      const QStringList grown = rowsOf(growing);
      destsListBox fresh;
      // Lives for one turn of the loop and unregisters at its end, so the next arrival is heard by
      // the growing list's handler alone.
      XJdestsListBoxHandler rebuilt(fresh, *users, true, byLastName);
      rebuilt.selectDest("Zed");
      EXPECT_EQ(grown, rowsOf(fresh));
      for (int32_t i = 0; i < users->len(); ++i)
        EXPECT_EQ(indexes[i], users->getDestination(users->nthKey(i))->index) << i;
    }
    // A window may show a rename at once, in an order of its own, until the directory's change:
    // a new user beside those rows then rebuilds the list.
    growing.setCell(0, 0, "Zz Renamed");
    // Moves the rows behind the handler's back, so its remembered row numbers no longer fit.
    growing.sortItems(0, Qt::AscendingOrder);
    users->addTCPIP("Zzz", "10.0.0.9", true, {}, "5.0", {}, true);
    destsListBox fresh;
    XJdestsListBoxHandler rebuilt(fresh, *users, true, byLastName);
    // The renamed row must be gone too: the growing list has to match a fresh one in length and in
    // every name.
    EXPECT_EQ(growing.rowCount(), fresh.rowCount());
    for (int32_t row = 0; row < fresh.rowCount(); ++row)
      EXPECT_EQ(growing.cell(row, 0), fresh.cell(row, 0)) << row;
  }
}

TEST_F(XJdestsListBoxHandlerTest, CleanupStopsTheUpdates) {
  addUser("Ann Lee");
  XJdestsListBoxHandler handler(box, *destinations, false, false);
  // From here the handler is no longer registered, so the user added next gets no row, while the
  // existing row stays.
  handler.cleanup();
  addUser("Bob Adams");
  EXPECT_EQ(rows(), QStringList{"Ann Lee"});
}

}  // namespace
}  // namespace quillet
