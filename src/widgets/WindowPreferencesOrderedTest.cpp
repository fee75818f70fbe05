/*
 * Drives the list editor and its item dialog through their real widgets, and judges results by the
 * bytes of the store's file. The fixture gives each test a store and window states in a temporary
 * folder; open creates the window over them and closeDown carries out its pending deletion.
 * Expected files come from a second store that writes the same rows elsewhere, so the format is
 * not spelled out here. The item dialog blocks the click that opens it, so its answer has to be
 * arranged before that click.
 */
#include <gtest/gtest.h>

#include <QHeaderView>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>

#include "core/SystemAlerts.h"
#include "core/preferencesOrdered.h"
#include "core/testFiles.h"
#include "core/ui/uiTestApp.h"
#include "widgets/WindowEditPreferencesOrdered.h"
#include "widgets/WindowPreferencesOrdered.h"
#include "widgets/preferencesOrderedStdHandler.h"

namespace quillet {
namespace {

using rowList = std::vector<std::pair<QString, QString>>;

// A quick-reply list as the program ships it: two factory items.
class replies : public preferencesOrdered {
 public:
  // The name given here is the file that file() and fileOf read back, so the three must agree.
  replies(const QString& folder) { initialize(folder, "ZibBacks"); }
  void getDefaults(hash& defaults) override {
    defaults.set("Yes", "Yes, please.");
    defaults.set("No", "No, thanks.");
    // The order is itself an entry, under the key "_", with the names joined by tabs. That is why
    // the dialog must refuse "_" as an item name and tabs within one.
    defaults.set("_", "Yes\tNo");
  }
};

// The window owns and destroys its handler, so the counts are kept by reference in the fixture,
// where they can be checked after the window is gone.
class testHandler : public preferencesOrderedStdHandler {
 public:
  testHandler(preferencesOrdered& store, int& finishes, int& cancels)
      : store(store), finishes(finishes), cancels(cancels) {}
  QString winStateKey() override { return "zibBacks"; }
  preferencesOrdered& thePrefs() override { return store; }
  QString title() override { return "ZibBacks"; }
  QString duplicateNameText() override { return "There is already a ZibBack with that name!"; }
  void finished() override { ++finishes; }
  void cancelled() override { ++cancels; }

 private:
  preferencesOrdered& store;
  int& finishes;
  int& cancels;
};

class rowsOf : public listBoxCells {
 public:
  // Keeps a reference to the rows, which must live until the load is over. A row outside the list
  // throws from at().
  explicit rowsOf(const rowList& r) : r(r) {}
  int32_t ListCount() override { return int32_t(r.size()); }
  QString List(int32_t row) override { return r.at(size_t(row)).first; }
  QString Cell(int32_t row, int32_t column) override {
    return column == 1 ? r.at(size_t(row)).second : QString();
  }

 private:
  const rowList& r;
};

// Answers the item dialog once it is up: fills the fields and presses OK or Cancel.
void answerDialog(const QString& name, const QString& text, bool confirm = true) {
  // Captures by value, because the caller's strings are usually temporaries that are gone when the
  // dialog appears.
  whenModalShows([=](QWidget* modal) {
    modal->findChild<QLineEdit*>("name")->setText(name);
    modal->findChild<QPlainTextEdit*>("text")->setPlainText(text);
    modal->findChild<QPushButton*>(confirm ? "OK_but" : "Cancel_but")->click();
  });
}

class orderedEditorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The application object must exist before a test creates a widget.
    uiTestApp();
    store = std::make_unique<replies>(dir.path());
    winStates = std::make_unique<preferences>(dir.path(), nullptr, "window states", "prefs", "");
  }
  // A window whose close left its deletion waiting goes with the test, before the store it uses.
  void TearDown() override { delete window.data(); }
  QString file() const { return dir.path() + "/ZibBacks"; }
  // Replaces the store's content by the same call OK uses, so a test starts from a file written in
  // the editor's own way.
  void fill(const rowList& rows) {
    rowsOf cells(rows);
    store->loadFromListBox(cells);
  }
  // The bytes a store holding exactly `rows` writes.
  QByteArray fileOf(const rowList& rows) {
    // A folder of its own keeps the expected file from overwriting the one under test.
    QTemporaryDir other;
    replies expected(other.path());
    rowsOf cells(rows);
    expected.loadFromListBox(cells);
    return testFiles::readFile(other.path() + "/ZibBacks");
  }
  QPointer<WindowPreferencesOrdered> open(bool preventDeleteAll = false, bool sortable = true) {
    // The window deletes itself after closing, so the fixture holds a QPointer, which turns null
    // at that moment, and not an owning pointer.
    window = new WindowPreferencesOrdered(std::make_unique<testHandler>(*store, finishes, cancels),
                                          preventDeleteAll, sortable, *winStates);
    return window;
  }
  rowList shown() {
    rowList r;
    for (int i = 0; i < window->QRlist->topLevelItemCount(); ++i)
      r.emplace_back(window->QRlist->topLevelItem(i)->text(0),
                     window->QRlist->topLevelItem(i)->text(1));
    return r;
  }
  // In single selection mode making an item current also selects it, which sends the signal that
  // updates the buttons.
  void select(int row) { window->QRlist->setCurrentItem(window->QRlist->topLevelItem(row)); }
  // The deletion after a close waits as a posted event. No event loop runs in most tests, so it
  // has to be delivered by hand before window can be expected null.
  void closeDown() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

  // Declared first and so destroyed last: the store and the window states go before the folder
  // they were opened on.
  QTemporaryDir dir;
  std::unique_ptr<replies> store;
  std::unique_ptr<preferences> winStates;
  QPointer<WindowPreferencesOrdered> window;
  int finishes = 0, cancels = 0;
};

TEST_F(orderedEditorTest, addEditReorderDeleteThenOkStoresExactlyTheRows) {
  fill({{"A", "alpha"}, {"B", "beta"}, {"C", "gamma"}});
  open();
  EXPECT_EQ(window->windowTitle(), "ZibBacks");
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(shown(), (rowList{{"A", "alpha"}, {"B", "beta"}, {"C", "gamma"}}));

  // Row 1 is selected to show that the new item still lands at the bottom: A, B, C, D, with D as
  // row 3.
  select(1);
  answerDialog("D", "delta\nsecond line");
  window->New_but->click();  // at the bottom, whatever is selected; selection kept
  EXPECT_EQ(window->QRlist->indexOfTopLevelItem(window->QRlist->currentItem()), 1);

  select(0);
  answerDialog("A2", "alpha two");
  window->Edit_but->click();

  // D goes from row 3 to 2 to 1, giving A2, D, B, C. The second click reaches D only because the
  // selection moved along with it.
  select(3);
  window->up_but->click();
  window->up_but->click();  // the moved row stays selected
  EXPECT_EQ(shown()[1].first, "D");

  select(2);  // B
  window->Delete_but->click();
  const rowList result{{"A2", "alpha two"}, {"D", "delta\nsecond line"}, {"C", "gamma"}};
  EXPECT_EQ(shown(), result);

  window->OK_but->click();
  closeDown();
  EXPECT_TRUE(window.isNull());
  EXPECT_EQ(finishes, 1);
  EXPECT_EQ(testFiles::readFile(file()), fileOf(result));
  EXPECT_TRUE(winStates->defined("zibBacks"));
}

TEST_F(orderedEditorTest, cancelLeavesTheFileByteIdentical) {
  fill({{"A", "alpha"}, {"B", "beta"}});
  const QByteArray before = testFiles::readFile(file());
  // Equal bytes alone would not reveal a file replaced by an identical copy; an unchanged inode
  // does.
  const auto inode = testFiles::inodeOf(file());
  open();
  // One pending change of several kinds: a deletion, the defaults in place of the rows, and an
  // added item. None may reach the file.
  select(0);
  window->Delete_but->click();
  window->factory_but->click();
  answerDialog("Z", "zeta");
  window->New_but->click();
  window->Cancel_but->click();
  closeDown();
  EXPECT_EQ(cancels, 1);
  EXPECT_EQ(finishes, 0);
  EXPECT_EQ(testFiles::readFile(file()), before);
  EXPECT_EQ(testFiles::inodeOf(file()), inode);
}

TEST_F(orderedEditorTest, closingByOtherMeansIsACancel) {
  fill({{"A", "alpha"}});
  const QByteArray before = testFiles::readFile(file());
  open();
  select(0);
  window->Delete_but->click();
  EXPECT_TRUE(window->close()) << "a close from outside must be taken, not refused";
  EXPECT_FALSE(window->isVisible());
  closeDown();
  EXPECT_TRUE(window.isNull());
  EXPECT_EQ(cancels, 1);
  EXPECT_EQ(finishes, 0);
  EXPECT_EQ(testFiles::readFile(file()), before);
}

// Qt's quit closes every window first and is given up when one refuses: an open editor must not
// keep the program running. It goes as with Cancel, its pending rows dropped.
TEST_F(orderedEditorTest, theApplicationsQuitEndsTheLoopAndDropsPendingRows) {
  fill({{"A", "alpha"}, {"B", "beta"}});
  const QByteArray before = testFiles::readFile(file());
  open();
  window->activateWindow();
  window->factory_but->click();
  // Queued so that the quit runs inside the loop that exec starts below.
  QTimer::singleShot(0, [] { QCoreApplication::quit(); });
  // Bounded: a quit given up would otherwise leave the loop running for good.
  QTimer giveUp;
  giveUp.setSingleShot(true);
  // The code 7 sets a timeout apart from the 0 of a normal quit.
  QObject::connect(&giveUp, &QTimer::timeout, [] { QCoreApplication::exit(7); });
  giveUp.start(3000);
  EXPECT_EQ(QApplication::exec(), 0) << "the quit was given up with the editor open";
  closeDown();
  EXPECT_TRUE(window.isNull());
  EXPECT_EQ(cancels, 1);
  EXPECT_EQ(finishes, 0);
  EXPECT_EQ(testFiles::readFile(file()), before);
}

TEST_F(orderedEditorTest, emptiedListStaysEmptyAndDefaultsDoNotReturn) {
  fill({{"A", "alpha"}});
  open();
  select(0);
  window->Delete_but->click();
  window->OK_but->click();
  closeDown();
  // A new store on the same folder reads what was written. It must find an order of length 0,
  // which differs from having no order, and no "Yes" brought in from the defaults.
  replies reread(dir.path());
  ASSERT_TRUE(reread.getOrder());
  EXPECT_EQ(reread.getOrder()->len(), 0);
  EXPECT_FALSE(reread.defined("Yes"));
  open();
  EXPECT_EQ(window->QRlist->topLevelItemCount(), 0);
  window->Cancel_but->click();
  closeDown();
}

TEST_F(orderedEditorTest, factoryDefaultsThenOkLeavesExactlyTheDefaults) {
  fill({{"A", "alpha"}});
  open();
  window->factory_but->click();
  window->OK_but->click();
  closeDown();
  EXPECT_EQ(testFiles::readFile(file()), fileOf({{"Yes", "Yes, please."}, {"No", "No, thanks."}}));
}

TEST_F(orderedEditorTest, orderNamesWhatTheListShows) {
  // The order and the texts disagree on purpose: Ghost has a text but no place in the order,
  // Missing has a place but no text. The list follows the order, so Ghost is not shown and Missing
  // appears empty. OK then stores just those rows, which drops Ghost from the file.
  store->set_("Ghost", "not in the order");
  store->set_("_", "A\tMissing");
  store->set_("A", "alpha");
  open();
  EXPECT_EQ(shown(), (rowList{{"A", "alpha"}, {"Missing", ""}}));
  window->OK_but->click();
  closeDown();
  EXPECT_EQ(testFiles::readFile(file()), fileOf({{"A", "alpha"}, {"Missing", ""}}));
}

TEST_F(orderedEditorTest, sortingByAColumnIsStoredOnlyWhenSortable) {
  fill({{"A", "zebra"}, {"B", "apple"}});
  open(false, false);
  // The signal is emitted directly, so it reaches the slot although the header is not clickable;
  // this tests the refusal in QRlist_SortColumn itself.
  emit window->QRlist->header()->sectionClicked(1);
  EXPECT_EQ(shown()[0].first, "A");
  window->Cancel_but->click();
  closeDown();
  open();
  // The first click sorts the text column ascending, so "apple" brings B ahead of A.
  emit window->QRlist->header()->sectionClicked(1);
  window->OK_but->click();
  closeDown();
  EXPECT_EQ(testFiles::readFile(file()), fileOf({{"B", "apple"}, {"A", "zebra"}}));
}

TEST(orderedEditor, buttonStates) {
  struct scenario {
    int32_t selected, rows;
    bool prevent;
    // The two cases with row 0 of 1 differ in the prevent flag alone and show that it affects
    // Delete and nothing else.
    bool edit, del, up, down;
  } cases[] = {
      {-1, 3, false, false, false, false, false}, {0, 3, false, true, true, false, true},
      {2, 3, false, true, true, true, false},     {1, 3, false, true, true, true, true},
      {0, 1, true, true, false, false, false},    {0, 1, false, true, true, false, false},
      {0, 2, true, true, true, false, true},
  };
  for (const auto& c : cases) {
    const auto s = WindowPreferencesOrdered::buttonsFor(c.selected, c.rows, c.prevent);
    EXPECT_EQ(s.edit, c.edit) << c.selected << "/" << c.rows;
    EXPECT_EQ(s.del, c.del) << c.selected << "/" << c.rows;
    EXPECT_EQ(s.up, c.up) << c.selected << "/" << c.rows;
    EXPECT_EQ(s.down, c.down) << c.selected << "/" << c.rows;
  }
}

TEST_F(orderedEditorTest, duplicateNamesAreRefusedWithTheListsMessage) {
  fill({{"A", "alpha"}, {"B", "beta"}});
  QStringList alerts;
  // Records the messages and answers at once, so no real alert waits for a user. The lambda refers
  // to the local alerts, so the old presenter has to be put back before the test ends.
  auto old = SystemAlerts::setAlertPresenter([&](const SystemAlerts::alertRequest& r) {
    alerts << r.message;
    return 1;
  });
  open();
  select(0);
  bool stayedOpen = false;
  // Capturing by reference works here because the dialog opens and closes within the Edit click
  // below, while these locals still exist.
  whenModalShows([&](QWidget* modal) {
    auto* name = modal->findChild<QLineEdit*>("name");
    auto* ok = modal->findChild<QPushButton*>("OK_but");
    name->setText("b");  // another row's name, in other letters
    ok->click();
    stayedOpen = modal->isVisible();
    // Row 0 still holds "A" in the list, so this passes only if the dialog leaves the item's own
    // name out of the duplicate test.
    name->setText("A");  // its own name again
    modal->findChild<QPlainTextEdit*>("text")->setPlainText("new text");
    ok->click();
  });
  window->Edit_but->click();
  SystemAlerts::setAlertPresenter(old);
  EXPECT_EQ(alerts, QStringList{"There is already a ZibBack with that name!"});
  EXPECT_TRUE(stayedOpen);
  EXPECT_EQ(shown()[0], (std::pair<QString, QString>{"A", "new text"}));
  window->Cancel_but->click();
  closeDown();
}

TEST(orderedItemDialog, okNeedsANameTheStoreCanKeepAndAText) {
  uiTestApp();
  WindowEditPreferencesOrdered d;
  struct scenario {
    const char* name;
    const char* text;
    // A single space counts as a name, while an empty name, an empty text and the order's key "_"
    // keep OK disabled.
    bool ok;
  } cases[] = {{" ", "x", true}, {"", "x", false}, {"a", "", false}, {"_", "x", false}};
  for (const auto& c : cases) {
    d.nameField->setText(c.name);
    d.textField->setPlainText(c.text);
    EXPECT_EQ(d.OK_but->isEnabled(), c.ok) << c.name << "/" << c.text;
    EXPECT_EQ(d.OK_but->isDefault(), c.ok);
  }
  d.nameField->setText("ab");
  // With the cursor between a and b, "x|y" must be refused as a whole, not cut down to "xy". The
  // later "c" giving "acb" shows that the refusals did not move the cursor.
  d.nameField->setCursorPosition(1);
  d.nameField->insert(";");  // typed or pasted: refused
  d.nameField->insert("x|y");
  d.nameField->insert("\t");
  EXPECT_EQ(d.nameField->text(), "ab");
  d.nameField->insert("c");
  EXPECT_EQ(d.nameField->text(), "acb");
}

TEST(orderedItemDialog, cancelGivesBackNothing) {
  uiTestApp();
  WindowEditPreferencesOrdered d;
  QString name = "keep", text = "as is";
  answerDialog("changed", "changed", false);
  // name and text are both input and output, so a cancelled dialog has to leave them as they came
  // in.
  EXPECT_FALSE(d.init(name, text, nullptr, "Edit Item"));
  EXPECT_EQ(name, "keep");
  EXPECT_EQ(text, "as is");
}

}  // namespace
}  // namespace quillet
