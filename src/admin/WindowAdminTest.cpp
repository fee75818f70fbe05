/*
 * Drives a real WindowAdmin with simulated clicks and keys, then checks what reached the host
 * double and how the controls stand. Each test gets a fresh fixture with its own host, a shown
 * window and a presenter that collects alerts instead of showing them. Tables of cases run on one
 * window, so each case has to bring the form back to its starting state. Rename alerts are queued
 * by the window, so a test must deliver posted events before it looks for them.
 */
#include <gtest/gtest.h>

#include <QPointer>
#include <QScreen>
#include <QTest>

#include "admin/WindowAdmin.h"
#include "admin/adminTestHost.h"
#include "core/SystemAlerts.h"
#include "core/testApplication.h"
#include "core/ui/uiTestApp.h"
#include "directory/XJdestinationList.h"
#include "editing/editFieldUndoableKeyChecker.h"
#include "mainwindow/XJdestsListBoxHandler.h"
#include "mainwindow/destsListBox.h"

namespace quillet {
namespace {

class WindowAdminTest : public ::testing::Test {
 protected:
  // The presenter is swapped before the window is made, so alerts raised while it opens are caught
  // too. It returns at once, so no test waits for a person.
  WindowAdminTest()
      : previousAlerts(SystemAlerts::setAlertPresenter([this](const SystemAlerts::alertRequest& r) {
          alerts << r.message;
          return 1;
        })) {
    // Must come before the window: Qt cannot make a widget without an application.
    uiTestApp();
    window = std::make_unique<WindowAdmin>(host, nullptr, [this] { ++closedTold; });
    window->show();
  }
  ~WindowAdminTest() override {
    // The window goes first, while the host it refers to and the presenter still stand. The old
    // presenter is then put back, because this one holds a pointer to the fixture.
    window.reset();
    SystemAlerts::setAlertPresenter(previousAlerts);
  }

  QStringList rows() const {
    QStringList names;
    for (int32_t row = 0; row < window->dests_lb->rowCount(); ++row)
      names << window->dests_lb->cell(row, 0);
    return names;
  }
  QStringList selectedRows() const {
    // Skipping empty parts turns no selection into an empty list rather than a list with one empty
    // name.
    return adminTestHost::names(window->getCurrentDestsSelectionAsList())
        .split(';', Qt::SkipEmptyParts);
  }
  // Selects the users of `names` as clicks would, Ctrl held after the first.
  void select(const QStringList& names) {
    for (const QString& name : names) {
      const int32_t row = rows().indexOf(name);
      // An assertion in a helper leaves only the helper; the test itself runs on and fails at the
      // end.
      ASSERT_GE(row, 0) << name.toStdString();
      QTreeWidgetItem* item = window->dests_lb->topLevelItem(row);
      const QRect place = window->dests_lb->visualItemRect(item);
      // Item rectangles are in the viewport's coordinates, so the click goes there and not to the
      // list itself. The first click, without Ctrl, replaces whatever was selected before.
      QTest::mouseClick(window->dests_lb->viewport(), Qt::LeftButton,
                        name == names.first() ? Qt::KeyboardModifiers() : Qt::ControlModifier,
                        place.center());
    }
  }
  void choose(const QString& store) {
    const int item = window->settingsChoice_pop->findText(store);
    ASSERT_GE(item, 0) << store.toStdString();
    // Sends the same index signal as a pick by the user, so the window's own handler runs.
    // Choosing the entry already current sends none.
    window->settingsChoice_pop->setCurrentIndex(item);
  }
  // A disabled button ignores the click, which the tables below rely on when there is nothing to
  // clear.
  void click(QAbstractButton* button) { QTest::mouseClick(button, Qt::LeftButton); }
  // Renames `user` to `newName` as the user would.
  void renameAs(const QString& user, const QString& newName) {
    click(window->name_rdb);
    select({user});
    window->newName_txt->setText(newName);
    click(window->transmit_but);
  }
  QStringList popUpItems() const {
    QStringList items;
    for (int i = 0; i < window->settingsChoice_pop->count(); ++i)
      items << window->settingsChoice_pop->itemText(i);
    return items;
  }
  // Says nothing of which button of Add to and Replace is checked: after a store that can only be
  // replaced, Replace stays checked though both are disabled.
  void expectFreshSettingsMode() {
    EXPECT_TRUE(window->settings_rdb->isChecked());
    EXPECT_EQ(popUpItems().size(), 7);
    EXPECT_EQ(window->settingsChoice_pop->currentText(), "Settings Choices");
    EXPECT_TRUE(selectedRows().isEmpty());
    EXPECT_FALSE(window->transmit_but->isEnabled());
    EXPECT_FALSE(window->add_rdb->isEnabled());
    EXPECT_FALSE(window->replace_rdb->isEnabled());
  }

  // Members are destroyed in reverse order, so the host outlives the window. The alerts list
  // stands before previousAlerts because the presenter installed while that member is set writes
  // to it.
  adminTestHost host;
  QStringList alerts;
  SystemAlerts::alertPresenter previousAlerts;
  int closedTold = 0;
  std::unique_ptr<WindowAdmin> window;
};

TEST_F(WindowAdminTest, opensInSettingsModeWithNothingToSend) {
  EXPECT_EQ(window->windowTitle(), "Administrative Functions");
  EXPECT_EQ(popUpItems(), (QStringList{"Settings Choices", "AutoReplies", "Groups", "Networking",
                                       "Preferences", "ZibBacks", "User list"}));
  expectFreshSettingsMode();
  EXPECT_FALSE(window->clear_but->isEnabled());
  // Checked but disabled, as no store is chosen yet.
  EXPECT_TRUE(window->add_rdb->isChecked());
  EXPECT_FALSE(window->newName_txt->isEnabled());
  EXPECT_FALSE(window->newName_lbl->isEnabled());
  // Every user who is not hidden, the local one included.
  EXPECT_EQ(rows(), (QStringList{"Ann", "Bob", "Cy", "Me"}));
  // Width is fixed, height the user's.
  EXPECT_EQ(window->minimumWidth(), window->maximumWidth());
  EXPECT_GT(window->maximumHeight(), window->minimumHeight());
}

// Transmit hands the chosen store, whether Add to counts, and the chosen names to the send path,
// then starts over.
TEST_F(WindowAdminTest, transmitSendsTheChosenStoreToTheChosenUsers) {
  // In the text expected, the first digit is whether Add to was enabled and the second whether it
  // was checked: "Groups 1 0 Ann;Cy" is a mergeable store sent with Replace.
  const struct {
    QString store;
    bool pressReplace;
    bool mergeButtonsEnabled;
    QString sent;
  } cases[] = {
      {"Groups", false, true, "Groups 1 1 Ann;Cy"},
      {"Groups", true, true, "Groups 1 0 Ann;Cy"},
      {"AutoReplies", false, true, "AutoReplies 1 1 Ann;Cy"},
      {"ZibBacks", true, true, "ZibBacks 1 0 Ann;Cy"},
      {"Networking", false, false, "Networking 0 0 Ann;Cy"},
      {"Preferences", false, false, "Preferences 0 0 Ann;Cy"},
      {"User list", false, false, "User list 0 0 Ann;Cy"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sent.toStdString());
    // Emptied for each case, so the comparison below also proves that one press sends once.
    host.settingsSent.clear();
    // Users who are off may be chosen here: their mail waits for them.
    select({"Ann", "Cy"});
    choose(c.store);
    // The title entry goes once a store is chosen, the store staying chosen.
    EXPECT_EQ(window->settingsChoice_pop->currentText(), c.store);
    EXPECT_EQ(popUpItems().size(), 6);
    EXPECT_EQ(window->add_rdb->isEnabled(), c.mergeButtonsEnabled);
    EXPECT_EQ(window->replace_rdb->isEnabled(), c.mergeButtonsEnabled);
    // Holds even after a case that pressed Replace, because choosing a mergeable store checks Add
    // to again.
    EXPECT_EQ(window->add_rdb->isChecked(), c.mergeButtonsEnabled);
    if (c.pressReplace) click(window->replace_rdb);
    ASSERT_TRUE(window->transmit_but->isEnabled());
    click(window->transmit_but);
    EXPECT_EQ(host.settingsSent, QStringList{c.sent});
    // Also the starting point of the next case: the title entry is back and nobody is selected.
    expectFreshSettingsMode();
  }
  // Cy is off and was still accepted without an alert, as only rename mode refuses such users.
  EXPECT_TRUE(alerts.isEmpty());
}

// Transmit needs both a store and a user, while Clear needs either one.
TEST_F(WindowAdminTest, settingsModeEnablesTransmitForAStoreAndUsers) {
  const struct {
    bool store;
    QStringList users;
    bool transmit, clear;
  } cases[] = {
      {false, {}, false, false},
      {true, {}, false, true},
      {false, {"Bob"}, false, true},
      {true, {"Bob"}, true, true},
      {true, {"Ann", "Bob", "Me"}, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.users.join(';').toStdString() + (c.store ? " with a store" : ""));
    // Starts each case afresh. When Clear is disabled the form is already empty, and the click
    // falls on a Transmit that is disabled too, so nothing happens.
    click(window->clear_but->isEnabled() ? window->clear_but : window->transmit_but);
    if (c.store) choose("Groups");
    if (!c.users.isEmpty()) select(c.users);
    // Compared in row order, so the users of a case must be listed in the order the list shows
    // them.
    EXPECT_EQ(selectedRows(), c.users);
    EXPECT_EQ(window->transmit_but->isEnabled(), c.transmit);
    EXPECT_EQ(window->clear_but->isEnabled(), c.clear);
  }
  EXPECT_TRUE(host.settingsSent.isEmpty());
}

// Settings pushed to a whole office: the list is read once, and clearing it afterwards (as Clear
// does) is one change for the window's buttons, not one a row.
TEST_F(WindowAdminTest, settingsForAWholeOfficeAreOneChangeToClear) {
  // The names are padded to four digits, from "User 0000" to "User 1999". With the four users of
  // the host, the list comes to 2004 rows.
  for (int i = 0; i < 2000; ++i)
    host.users->addTCPIP(QStringLiteral("User %1").arg(i, 4, 10, QLatin1Char('0')),
                         QStringLiteral("10.0.0.9"), true, {}, QStringLiteral("5.0"), {}, true);
  ASSERT_EQ(window->dests_lb->rowCount(), 2004);
  int told = 0;
  QObject::connect(window->dests_lb, &destsListBox::selectionChange, [&] { ++told; });
  choose("Groups");
  window->dests_lb->selectAll();
  // Selecting all rows has to reach the window as one signal; one for each row would run
  // enableButtons, which counts the selection, 2004 times.
  EXPECT_EQ(told, 1);
  EXPECT_TRUE(window->transmit_but->isEnabled());
  // Reset so that only the clearing done by Transmit is counted.
  told = 0;
  click(window->transmit_but);
  EXPECT_EQ(told, 1);
  ASSERT_EQ(host.settingsSent.size(), 1);
  // Names are joined by semicolons, so 2004 names have 2003 between them.
  EXPECT_EQ(host.settingsSent[0].count(';'), 2003);
  expectFreshSettingsMode();

  // The same count for Clear, which drops the selection first and calls for it again in
  // setSelectionThingers; the second call must stay silent.
  choose("Groups");
  window->dests_lb->selectAll();
  told = 0;
  click(window->clear_but);
  EXPECT_EQ(told, 1);
  expectFreshSettingsMode();
}

TEST_F(WindowAdminTest, renameSendsTheChangeToEveryKnownUser) {
  click(window->name_rdb);
  EXPECT_FALSE(window->settingsChoice_pop->isEnabled());
  EXPECT_FALSE(window->add_rdb->isEnabled());
  EXPECT_TRUE(window->newName_txt->isEnabled());
  EXPECT_EQ(window->dests_lb->selectionMode(), QAbstractItemView::SingleSelection);
  // Taken before the rename, since the change is sent to the names known at that moment, Bob's old
  // one included.
  const QString everyone = adminTestHost::names(host.users->getAllNamesAsList(QString()));
  ASSERT_EQ(everyone.split(';').size(), 4);

  select({"Bob"});
  // One user is selected, but without a new name there is nothing to send yet.
  EXPECT_FALSE(window->transmit_but->isEnabled());
  window->newName_txt->setFocus();
  // Neither a semicolon nor a bar gets into the name.
  QTest::keyClicks(window->newName_txt, "Zo;e|y");
  EXPECT_EQ(window->newName_txt->text(), "Zoey");
  ASSERT_TRUE(window->transmit_but->isEnabled());
  click(window->transmit_but);
  // A single entry: typing does not check the name, only the press of Transmit does.
  EXPECT_EQ(host.namesChecked, QStringList{"Zoey (alerts)"});
  EXPECT_EQ(host.renamesSent, QStringList{"Bob -> Zoey to " + everyone});
  EXPECT_TRUE(host.settingsSent.isEmpty());
  const QStringList shown = rows();
  EXPECT_TRUE(shown.contains("Zoey"));
  EXPECT_FALSE(shown.contains("Bob"));
  EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end()));
  EXPECT_EQ(window->newName_txt->text(), "");
  EXPECT_TRUE(selectedRows().isEmpty());
  EXPECT_FALSE(window->transmit_but->isEnabled());
  // A rename ends in rename mode, ready for another, unlike a switch of mode.
  EXPECT_TRUE(window->name_rdb->isChecked());
}

// Without the messenger's own rename the window still shows the new name at once, sorted.
TEST_F(WindowAdminTest, renameShowsTheNewNameBeforeTheDirectoryChanges) {
  // The directory then stays as it was, so only the window's own change to the row and its sort
  // can give this result. Ann was first and Zed must come last, which shows that the sort took
  // place.
  host.renameHere = false;
  renameAs("Ann", "Zed");
  EXPECT_EQ(rows(), (QStringList{"Bob", "Cy", "Me", "Zed"}));
}

TEST_F(WindowAdminTest, aRefusedNewNameSendsNothingAndChangesNothing) {
  // The host refuses whatever the name is, so this tests the window's answer to a refusal and not
  // the rule for names.
  host.nameAccepted = false;
  renameAs("Ann", "Bob");
  EXPECT_EQ(host.namesChecked, QStringList{"Bob (alerts)"});
  EXPECT_TRUE(host.renamesSent.isEmpty());
  // The text and the selection are kept, so the user can correct the name and press Transmit
  // again.
  EXPECT_EQ(window->newName_txt->text(), "Bob");
  EXPECT_EQ(selectedRows(), QStringList{"Ann"});
  EXPECT_EQ(rows(), (QStringList{"Ann", "Bob", "Cy", "Me"}));
}

TEST_F(WindowAdminTest, renameModeTakesOneUserWhoIsOnAndANewName) {
  click(window->name_rdb);
  // Ann is on and Cy is off. With "Zed" typed, choosing Cy leaves Clear enabled for the name
  // alone; without a name nothing is left to clear.
  const struct {
    QString user;  // "" for none
    QString newName;
    QStringList selected;
    bool transmit, clear, alert;
  } cases[] = {
      {"", "", {}, false, false, false},        {"", "Zed", {}, false, true, false},
      {"Ann", "", {"Ann"}, false, true, false}, {"Ann", "Zed", {"Ann"}, true, true, false},
      {"Cy", "Zed", {}, false, true, true},     {"Cy", "", {}, false, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE((c.user + " " + c.newName).toStdString());
    alerts.clear();
    click(window->clear_but->isEnabled() ? window->clear_but : window->transmit_but);
    // Set before the user is selected, so the click on the list is what settles the buttons and
    // raises any alert.
    window->newName_txt->setText(c.newName);
    if (!c.user.isEmpty()) select({c.user});
    // Delivers the queued alert. Without it the list of alerts would be empty in the cases that
    // expect one.
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(selectedRows(), c.selected);
    EXPECT_EQ(window->transmit_but->isEnabled(), c.transmit);
    EXPECT_EQ(window->clear_but->isEnabled(), c.clear);
    EXPECT_EQ(alerts, c.alert ? QStringList{"You may only change the name of users who are "
                                            "currently on."}
                              : QStringList{});
  }
  // Only one row at a time.
  select({"Ann", "Bob"});
  EXPECT_EQ(selectedRows().size(), 1);
  // A chosen user who goes off is let go with the same alert.
  alerts.clear();
  select({"Ann"});
  // Plays the directory's part: status "2" is the one enableButtons refuses in rename mode.
  window->destsHandler->destinationStatusChanged("Ann", "2");
  // The row is let go within the call itself; only the alert waits.
  EXPECT_TRUE(selectedRows().isEmpty());
  // Not while the directory is telling us: the peer's traffic is handled first.
  EXPECT_TRUE(alerts.isEmpty());
  QCoreApplication::sendPostedEvents();
  EXPECT_EQ(alerts.size(), 1);
  EXPECT_TRUE(host.renamesSent.isEmpty());
}

TEST_F(WindowAdminTest, switchingModesClearsTheSelectionAndKeepsTheStore) {
  choose("Groups");
  // Pressed so that the return to settings mode has something to undo: Add to must be checked
  // again at the end.
  click(window->replace_rdb);
  select({"Ann", "Bob"});
  click(window->name_rdb);
  EXPECT_TRUE(selectedRows().isEmpty());
  window->newName_txt->setText("Zed");
  click(window->settings_rdb);
  EXPECT_TRUE(selectedRows().isEmpty());
  EXPECT_EQ(window->settingsChoice_pop->currentText(), "Groups");
  // Add to comes back on for a store that may be merged.
  EXPECT_TRUE(window->add_rdb->isChecked());
  EXPECT_TRUE(window->add_rdb->isEnabled());
  // A switch of mode only disables the field. The text goes when a rename is sent or Clear is
  // pressed.
  EXPECT_EQ(window->newName_txt->text(), "Zed");
  EXPECT_FALSE(window->newName_txt->isEnabled());
  EXPECT_EQ(window->dests_lb->selectionMode(), QAbstractItemView::ExtendedSelection);
}

TEST_F(WindowAdminTest, clearStartsOverInTheSameMode) {
  // Chosen in settings mode, to show that Clear resets the pop-up even when pressed in rename
  // mode.
  choose("Networking");
  click(window->name_rdb);
  select({"Ann"});
  window->newName_txt->setText("Zed");
  click(window->clear_but);
  EXPECT_TRUE(window->name_rdb->isChecked());
  EXPECT_EQ(window->settingsChoice_pop->currentText(), "Settings Choices");
  EXPECT_EQ(popUpItems().size(), 7);
  EXPECT_EQ(window->newName_txt->text(), "");
  EXPECT_TRUE(selectedRows().isEmpty());
  EXPECT_FALSE(window->transmit_but->isEnabled());
  // Shows that the name is emptied before the buttons are last worked out, as a name still there
  // would keep Clear enabled.
  EXPECT_FALSE(window->clear_but->isEnabled());
}

TEST_F(WindowAdminTest, ctrlShiftTShowsTheScanTimer) {
  // Qt matches shortcuts against the active window, so the window has to be up before keys are
  // sent.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get(), kOutcomeWaitMs));
  const struct {
    char key;
    Qt::KeyboardModifiers modifiers;
    bool shown;
  } cases[] = {
      {'T', Qt::ControlModifier | Qt::ShiftModifier, true},
      {'t', Qt::ControlModifier | Qt::ShiftModifier, true},  // Caps Lock on
      {'t', Qt::ControlModifier, false},
      {'T', Qt::ControlModifier, false},  // Caps Lock on, no Shift
      {'T', Qt::ShiftModifier, false},
      {'T', Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier, false},
  };
  // Both kinds of focus are tried because a text field handles keys itself and could keep them
  // from the window.
  for (QWidget* focus : std::initializer_list<QWidget*>{window->dests_lb, window->newName_txt}) {
    // The name field is disabled in settings mode and could not take the focus, so the mode is
    // switched to suit.
    click(focus == window->newName_txt ? window->name_rdb : window->settings_rdb);
    focus->setFocus();
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(focus->objectName().toStdString()) + " " + c.key + " " +
                   std::to_string(int(c.modifiers)));
      const int before = host.scanTimersShown;
      QTest::keyClick(focus, c.key, c.modifiers);
      // Counts the difference, so a key handled by both the shortcut and keyPressEvent would show
      // up as 2.
      EXPECT_EQ(host.scanTimersShown - before, c.shown ? 1 : 0);
    }
  }
  // Shift alone types.
  EXPECT_EQ(window->newName_txt->text(), "T");
}

TEST_F(WindowAdminTest, closingTellsTheMainWindowUnlessQuitting) {
  window->close();
  EXPECT_EQ(closedTold, 1);
  // Let go of the directory: a new user no longer reaches the list.
  host.users->addTCPIP("Dee", "10.0.0.9", true, {}, "5.0", {}, true);
  EXPECT_FALSE(rows().contains("Dee"));

  // A second window is needed as the first is already closed. It lives on the stack, which works
  // because closing does not delete it.
  WindowAdmin atQuit(host, nullptr, [this] { ++closedTold; });
  atQuit.show();
  host.isQuitting = true;
  atQuit.close();
  // Still 1 from the first window: a close while the host is quitting is not passed on.
  EXPECT_EQ(closedTold, 1);
}

// A tool window beside the main window, not over it: on its right, or on its left where the
// screen has no room on the right.
TEST_F(WindowAdminTest, opensBesideItsParent) {
  const QRect screen = QApplication::primaryScreen()->availableGeometry();
  const int width = window->frameGeometry().width();
  // Leaves room for the main window's 80, the gap and some frame. On a narrower screen the window
  // might fit on neither side, and the test would prove nothing.
  ASSERT_GT(screen.width(), width + 100);
  for (bool roomOnTheRight : {true, false}) {
    SCOPED_TRACE(roomOnTheRight ? "right" : "left");
    QWidget main;
    // On a screen 1920 wide starting at 0, the second case puts the main window's content from
    // 1839 to 1918, so nothing fits on its right.
    main.setGeometry(roomOnTheRight ? screen.left() : screen.right() - 80, screen.top() + 40, 80,
                     120);
    main.show();
    // The main window must be up first, since its frame is measured when the other one is shown.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main, kOutcomeWaitMs));
    WindowAdmin drawer(host, &main);
    drawer.show();
    EXPECT_TRUE(drawer.isWindow());
    EXPECT_EQ(drawer.windowType(), Qt::Tool);
    // Compares outer frames, so an overlap of the borders alone would fail as well.
    EXPECT_FALSE(drawer.frameGeometry().intersects(main.frameGeometry()));
    EXPECT_EQ(drawer.frameGeometry().left() > main.frameGeometry().left(), roomOnTheRight);
    // Both cases start 40 below the top of the screen, so the top is taken from the main window
    // and not moved by the screen's limit.
    EXPECT_EQ(drawer.frameGeometry().top(), main.frameGeometry().top());
  }
}

}  // namespace
}  // namespace quillet
