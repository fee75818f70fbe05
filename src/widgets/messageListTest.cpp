#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QStyleOptionViewItem>
#include <QTemporaryDir>
#include <QTest>

#include "core/ZQprefs.h"
#include "core/fHash.h"
#include "core/storedHash.h"
#include "core/testApplication.h"
#include "core/ui/slicedTextInserter.h"
#include "core/ui/uiTestApp.h"
#include "messages/XJenvelopeDelivery.h"
#include "messages/ZQfHash.h"
#include "messages/messagesTestSupport.h"
#include "widgets/messageList.h"
#include "widgets/messageListStuff.h"
#include "widgets/messageListTestSupport.h"

namespace quillet {
namespace {

using fakeMessenger = fakeListMessenger;

class messageListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    uiTestApp();
    ASSERT_TRUE(dir.isValid());
    messenger = std::make_unique<fakeMessenger>(dir.path());
    list.initialize(messenger.get(), &count);
  }
  void add(const QString& id, const QString& who, double date, int32_t folder,
           const QString& status = "6") {
    auto e = std::make_shared<XJenvelope>(id, who, date, "s", folder, false);
    e->status = status;
    messenger->envelopes.set(id, e);
  }
  QStringList ids() {
    QStringList out;
    for (int32_t r = 0; r < list.rowCount(); ++r) out << list.getRowMessageID(r);
    return out;
  }
  QStringList selectedIds() {
    QStringList out;
    for (int32_t r = 0; r < list.rowCount(); ++r)
      if (list.selected(r)) out << list.getRowMessageID(r);
    return out;
  }

  QApplication& app = uiTestApp();  // before the widgets below
  testRecordsFactory records;
  QTemporaryDir dir;
  std::unique_ptr<fakeMessenger> messenger;
  QLabel count;
  messageList list;
};

TEST_F(messageListTest, loadsFolderSortsByDateAndBreaksTiesByDate) {
  add("a", "Ann", 3786825601, 1, "0");
  add("b", "Bob", 3786825659, 7);
  add("c", "ann", 3786825630, 1);
  add("t", "Tim", 3786825700, 3);  // Trash: not in All
  add("s", "Sue", 3786825800, 2);  // Sending: hidden on a peer that is no server
  auto control =
      std::make_shared<XJenvelope>("k", "Kim", 3786825900, XJenvelope::kControlSubject, 1, false);
  messenger->envelopes.set("k", control);

  list.load(0);
  EXPECT_EQ(ids(), (QStringList{"b", "c", "a"}));  // newest first
  EXPECT_EQ(count.text(), "Transcripts: 3 (1 unread)");
  EXPECT_EQ(list.cell(0, 2), "Work");

  // The engine's reports: a changed status refreshes the row and the count; a deleted ID goes.
  list.getIDenvelope("a")->status = "6";
  list.updateMessage("A");  // IDs match without regard to case
  EXPECT_EQ(count.text(), "Transcripts: 3 ");
  list.messageIDwasDeleted("c");
  list.messageIDwasDeleted("nope");
  EXPECT_EQ(ids(), (QStringList{"b", "a"}));
  EXPECT_EQ(count.text(), "Transcripts: 2 ");
  list.load(0);

  list.setColumnSortDirection(4, 1);  // the Date column again, ascending
  list.sort();
  EXPECT_EQ(ids(), (QStringList{"a", "c", "b"}));
  EXPECT_EQ(list.lastDateSortDirection, 1);

  // Same Who text: date order in the last Date direction, whichever way Who is sorted.
  list.setSortedColumn(3);
  list.setColumnSortDirection(3, -1);
  list.sort();
  EXPECT_EQ(ids(), (QStringList{"b", "a", "c"}));
  list.setColumnSortDirection(3, 1);
  list.sort();
  EXPECT_EQ(ids(), (QStringList{"a", "c", "b"}));

  list.load(2);
  EXPECT_EQ(list.rowCount(), 0);
  messenger->server = true;
  list.load(0);
  EXPECT_EQ(list.rowCount(), 5);
}

TEST_F(messageListTest, insertKeepsTheSelectionAndTransfersFollowTheRules) {
  add("a", "Ann", 3786825601, 1);
  add("b", "Bob", 3786825659, 1);
  add("c", "Cy", 3786825630, 1);
  list.load(0);
  list.setSelected(list.getMessageIDrow("a"), true);
  list.setSelected(list.getMessageIDrow("b"), true);
  XJenvelope fresh("n", "New", 3786825640, "s", 1, false);
  list.insertRow(fresh);
  EXPECT_EQ(ids(), (QStringList{"b", "n", "c", "a"}));
  EXPECT_EQ(selectedIds(), (QStringList{"b", "a"}));

  // Moving to a folder while All shows keeps the rows with their new folder.
  list.transferSelectedRows(7, false);
  EXPECT_EQ(list.selCount(), 0);
  EXPECT_EQ(list.cell(list.getMessageIDrow("a"), 2), "Work");
  EXPECT_EQ(list.getIDenvelope("b")->folderID, 7);

  // A pending outgoing message sent to the Trash on a peer that is no server is aborted.
  XJmessage m;
  m.set("id", "p");
  quillet::list to;
  to.append("Bob");
  auto pending = std::make_shared<XJenvelopeDelivery>(m, "s", to, &to, 10);
  pending->folderID = 1;
  messenger->envelopes.set("p", pending);
  list.insertRow(*pending);
  list.setSelected(list.getMessageIDrow("p"), true);
  list.transferSelectedRows(3, true);
  EXPECT_EQ(list.getMessageIDrow("p"), -1);
  EXPECT_EQ(pending->status, "11");
  EXPECT_EQ(pending->folderID, 3);
  EXPECT_TRUE(messenger->calls.contains("abort p"));

  // On a server the same move returns the message instead, and its row goes with it.
  auto again = std::make_shared<XJenvelopeDelivery>(m, "s", to, &to, 10);
  again->folderID = 1;
  messenger->envelopes.set("q", again);
  again->id = "q";
  list.insertRow(*again);
  messenger->server = true;
  list.setSelected(list.getMessageIDrow("q"), true);
  list.transferSelectedRows(3, true);
  EXPECT_EQ(list.getMessageIDrow("q"), -1);
  EXPECT_EQ(again->folderID, 1);
  EXPECT_EQ(messenger->calls.last(), "delete q back message deleted manually on the server");

  // Deleting for good on a server returns mail; the rows go at once.
  list.setSelected(list.getMessageIDrow("c"), true);
  list.deleteSelectedRows();
  EXPECT_EQ(list.getMessageIDrow("c"), -1);
  EXPECT_EQ(messenger->calls.last(), "delete c back message deleted manually on the server");
  messenger->calls.clear();
  list.deleteSelectedRows();  // nothing selected: no call
  EXPECT_TRUE(messenger->calls.isEmpty());
}

TEST_F(messageListTest, folderColumnKeepsItsWidthAcrossHideAndShow) {
  ZQprefs prefs(dir.path());
  list.prefs = &prefs;
  list.resize(600, 300);
  list.restoreColumnWidths(false);
  EXPECT_EQ(list.columnWidth(2), 0);
  list.folderColumnVisible(true);
  EXPECT_EQ(list.columnWidth(2), 90);
  list.header()->resizeSection(2, 140);
  list.folderColumnVisible(false);
  EXPECT_EQ(list.columnWidth(2), 0);
  list.folderColumnVisible(true);
  EXPECT_EQ(list.columnWidth(2), 140);
  EXPECT_GE(list.columnWidth(4), 120);  // wider when a date needs more
  EXPECT_EQ(list.columnWidth(6), 18);
  EXPECT_EQ(list.columnWidth(7), 0);
  list.folderColumnVisible(true);  // already shown: nothing changes
  EXPECT_EQ(list.columnWidth(2), 140);
  list.prefs = nullptr;
}

// A note is at first a peer's first line: a right-to-left override in it is painted as the
// message views show it (reordering nothing), and the cell keeps the text.
TEST_F(messageListTest, aNotesDirectionalControlsArePaintedAsTheViewsShowThem) {
  const QString note = QStringLiteral(u"invoice\u202etxt.exe");
  const QString shown = slicedTextInserter::withControlsShown(note);
  messenger->envelopes.set("a",
                           std::make_shared<XJenvelope>("a", "Ann", 3786825601, note, 1, false));
  messenger->envelopes.set("b",
                           std::make_shared<XJenvelope>("b", "Ann", 3786825602, shown, 1, false));
  list.load(1);
  list.show();
  const auto rowOf = [&](const QString& id) {
    int row = 0;
    while (row < list.rowCount() && list.getRowMessageID(row) != id) ++row;
    return row;
  };
  const auto painted = [&](const QString& id) {
    QStyleOptionViewItem option;
    option.initFrom(&list);
    option.rect = QRect(0, 0, 200, 20);
    QImage cell(option.rect.size(), QImage::Format_ARGB32);
    cell.fill(Qt::white);
    QPainter painter(&cell);
    list.itemDelegate()->paint(&painter, option,
                               list.model()->index(rowOf(id), messageListStuff::kColNotes));
    return cell;
  };
  EXPECT_EQ(painted("a"), painted("b"));
  QImage blank = painted("b");
  blank.fill(Qt::white);
  EXPECT_NE(painted("b"), blank);
  EXPECT_EQ(list.cell(rowOf("a"), messageListStuff::kColNotes), note);
}

}  // namespace
}  // namespace quillet

namespace quillet {
namespace {

TEST_F(messageListTest, datesSortByTheirNumbersWhateverTheirLength) {
  // 1935 has nine digits of seconds, 1936 ten: as text "999..." would sort after "100...".
  add("old", "Ann", 999999990, 1);
  add("new", "Bob", 1000000010, 1);
  add("mid", "Cy", 999999999.5, 1);
  list.load(1);
  EXPECT_EQ(ids(), (QStringList{"new", "mid", "old"}));
  list.setColumnSortDirection(4, 1);
  list.sort();
  EXPECT_EQ(ids(), (QStringList{"old", "mid", "new"}));
  // An arriving row goes to its place among them, the others keeping their selection.
  list.setSelected(list.getMessageIDrow("new"), true);
  list.insertRow(XJenvelope("between", "Dee", 1000000000, "s", 1, false));
  EXPECT_EQ(ids(), (QStringList{"old", "mid", "between", "new"}));
  EXPECT_EQ(selectedIds(), (QStringList{"new"}));
}

TEST_F(messageListTest, manyRowsLeaveInOnePassKeepingTheOthersSelection) {
  for (int i = 0; i < 1000; ++i) add(QString::number(i), "Ann", 3786825601.0 + i, 1);
  list.load(1);
  for (int32_t row = 0; row < list.rowCount(); row += 2) list.setSelected(row, true);
  list.setSelected(1, true);
  QStringList gone;
  for (int32_t row = 0; row < list.rowCount(); row += 2) gone << list.getRowMessageID(row);
  const QString keptSelected = list.getRowMessageID(1);
  QElapsedTimer clock;
  clock.start();
  list.removeMessages(gone);
  EXPECT_LT(clock.elapsed(), 2000);
  EXPECT_EQ(list.rowCount(), 500);
  EXPECT_EQ(selectedIds(), (QStringList{keptSelected}));
  EXPECT_EQ(count.text(), "Transcripts: 500 ");
}

TEST_F(messageListTest, aNoteIsHandedOnOnlyWhenItsEditIsCommitted) {
  add("a", "Ann", 3786825601, 1);
  QStringList committed;
  list.cellAction = [&](int32_t row, int32_t column) {
    committed << QStringLiteral("%1,%2 %3").arg(row).arg(column).arg(list.cell(row, column));
  };
  list.load(1);
  list.updateMessage("a");
  EXPECT_TRUE(committed.isEmpty());  // filling the cells commits nothing

  list.show();
  auto* item = list.topLevelItem(0);
  list.editItem(item, 3);  // only the Notes column takes typing
  EXPECT_EQ(list.findChild<QLineEdit*>(), nullptr);
  list.editItem(item, 5);
  auto* editor = list.findChild<QLineEdit*>();
  ASSERT_NE(editor, nullptr);
  editor->setText("call back");
  QTest::keyClick(editor, Qt::Key_Return);  // the delegate commits on the next turn of the loop
  EXPECT_TRUE(QTest::qWaitFor([&] { return !committed.isEmpty(); }, kOutcomeWaitMs));
  EXPECT_EQ(committed, (QStringList{"0,5 call back"}));
}

}  // namespace
}  // namespace quillet

namespace quillet {
namespace {

TEST_F(messageListTest, aSortCarriesTheSelectionWithItsRows) {
  const QStringList names{"Cy", "ann", "Bob", "Ann", "bob"};
  for (int i = 0; i < 300; ++i) {
    add(QString::number(i), names[i % names.size()], 3786825601.0 + (i * 7919) % 300, 1);
  }
  list.load(1);
  QStringList chosen;
  for (int32_t row = 0; row < list.rowCount(); ++row) {
    if (row % 3 == 0 || (row > 100 && row < 140)) {
      list.setSelected(row, true);
      chosen << list.getRowMessageID(row);
    }
  }
  chosen.sort();
  int changes = 0;
  QObject::connect(&list, &QTreeWidget::itemSelectionChanged, [&] { ++changes; });
  struct step {
    int32_t column;
    int32_t direction;
  };
  for (const step& s : {step{3, 1}, step{4, 1}, step{3, -1}, step{5, 1}, step{4, -1}}) {
    list.setSortedColumn(s.column);
    list.setColumnSortDirection(s.column, s.direction);
    changes = 0;
    list.sort();
    QStringList after = selectedIds();
    after.sort();
    EXPECT_EQ(after, chosen) << s.column << " " << s.direction;
    EXPECT_LE(changes, 2) << "one change for the rows out, one for the selection back";
    for (int32_t row = 1; row < list.rowCount(); ++row) {
      const int32_t byText = s.column == 4
                                 ? 0
                                 : QString::compare(list.cell(row - 1, s.column),
                                                    list.cell(row, s.column), Qt::CaseInsensitive);
      const double earlier = list.getIDenvelope(list.getRowMessageID(row - 1))->date;
      const double later = list.getIDenvelope(list.getRowMessageID(row))->date;
      // Equal texts order by date in the last Date direction.
      const int32_t dateDirection = s.column == 4 ? s.direction : list.lastDateSortDirection;
      EXPECT_TRUE(byText * s.direction < 0 ||
                  (byText == 0 && (later - earlier) * dateDirection >= 0))
          << "row " << row << " by " << s.column;
    }
  }
}

}  // namespace
}  // namespace quillet
