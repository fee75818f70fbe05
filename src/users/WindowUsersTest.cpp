/*
 * Drives the real window against a test directory of six destinations. The fixture is itself the
 * window's host, so the names the window sends land in its fields, and alerts are collected there
 * too. Its constructor seeds the directory and then clears the save count and the heard notices,
 * so that the tests count what the window causes. A test opens the window, changes the selection
 * or the boxes, clicks a button and checks the rows, alerts, sent names and saves.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPointer>
#include <QPushButton>
#include <QTextLayout>
#include <QTreeWidget>

#include "core/SystemAlerts.h"
#include "core/ui/uiTestApp.h"
#include "directory/testDestinationList.h"
#include "users/WindowUsers.h"
#include "users/usersWindowHost.h"
#include "widgets/ListBoxSelectAllable.h"

namespace quillet {
namespace {

// The widgets' application must come before the directory's test set-up, which would otherwise
// make a plain one.
struct widgetsFirst {
  widgetsFirst() { uiTestApp(); }
};

// Sixty characters, so that three joined names pass the 72 an alert still spells out: 60 + 2 + 3 +
// 2 + 7 = 74 with "Srv" and "Ann Lee".
const QString longName = QString(60, 'x');

// Bases are constructed in the order listed, so widgetsFirst must stay ahead of
// destinationListTest.
class WindowUsersTest : public ::testing::Test,
                        public widgetsFirst,
                        public destinationListTest,
                        public usersWindowHost {
 protected:
  WindowUsersTest() {
    // The presenter captures this fixture, so the destructor has to put the previous one back
    // before the fixture is gone.
    previousAlerts = SystemAlerts::setAlertPresenter([this](const SystemAlerts::alertRequest& r) {
      alerts << r.message;
      return 1;
    });
    directory = makeList();
    directory->setDefault(true);  // "Me" at 127.0.0.1
    // One destination for each kind of row: on at its own address, on through a server, off, off
    // and hidden, and a server.
    directory->addTCPIP("Ann Lee", "10.0.0.2", true, "linux", "5.1", "", true);
    directory->addTCPIP("Bob", "", true, "linux", "5.1", "", false);  // through a server
    directory->changeDataNoRefreshSave("Bob", "s", "Srv", "");
    directory->addTCPIP("Cid", "10.0.0.4", false, "linux", "5.0", "", true);
    directory->addTCPIP("Dee", "10.0.0.5", false, "linux", "5.0", "", true);
    directory->changeDataNoRefreshSave("Dee", "h", "1", "");
    directory->addTCPIP("Srv", "10.0.0.9", true, "linux", "5.2", "s", true);
    directory->saves = 0;
    client.heard.clear();
  }
  ~WindowUsersTest() override {
    // The window holds a reference to this fixture as its host, so it goes first. When it has
    // already deleted itself the pointer is null and delete does nothing.
    delete window.data();
    SystemAlerts::setAlertPresenter(previousAlerts);
  }

  XJdestinationList* destinations() override { return directory.get(); }
  QString myName() override { return "Me"; }
  bool amServer() override { return server; }
  bool sortLast() override { return false; }
  void sendControlMailToAllDeleteName(const list& names) override {
    for (const variant& name : names.a) sent << name.toString();
  }

  WindowUsers& open(bool optionHeld = false) {
    window = new WindowUsers(*this, optionHeld);
    window->show();
    return *window;
  }
  int rowOf(const QString& name) {
    for (int row = 0; row < window->users->topLevelItemCount(); ++row)
      if (WindowUsers::rowName(row, *window->users) == name) return row;
    return -1;
  }
  // Null for a name not in the list, since rowOf gives -1 and topLevelItem(-1) is null; selectOnly
  // therefore needs names that are listed.
  QTreeWidgetItem* row(const QString& name) { return window->users->topLevelItem(rowOf(name)); }
  void selectOnly(const QStringList& names) {
    window->users->clearSelection();
    for (const QString& name : names) row(name)->setSelected(true);
  }
  QStringList names() {
    QStringList result;
    for (int r = 0; r < window->users->topLevelItemCount(); ++r)
      result << WindowUsers::rowName(r, *window->users);
    return result;
  }
  bool closed() {
    // A window that deletes itself on close does so through a deferred-delete event. No event loop
    // runs here, so the event is delivered by hand before the pointer is tested.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return window.isNull();
  }

  std::unique_ptr<countingList> directory;
  // Turns null by itself when the window is destroyed, which is how closed() can tell.
  QPointer<WindowUsers> window;
  bool server = false;
  QStringList sent;
  QStringList alerts;
  SystemAlerts::alertPresenter previousAlerts;
};

// A peer's version and its server's name are its own words: a right-to-left override in them
// reorders nothing that follows it.
TEST_F(WindowUsersTest, aPeersOwnWordsKeepTheirOrder) {
  directory->addTCPIP("Eve", "", true, "linux", QStringLiteral(u"5.1\u202e (beta)"), "", false);
  directory->changeDataNoRefreshSave("Eve", "s", QStringLiteral(u"Srv\u202e 2"), "");
  open(true);
  QTreeWidgetItem* eve = row("Eve");
  ASSERT_NE(eve, nullptr);
  // Column 1 is the status, which contains the server's name, and column 2 the version.
  for (const QString& shown : {eve->text(1), eve->text(2)}) {
    SCOPED_TRACE(shown.toStdString());
    QTextLayout layout(shown, window->users->font());
    layout.beginLayout();
    QTextLine line = layout.createLine();
    // Wide enough to keep the text on one line, so that its cursor positions can be compared.
    line.setLineWidth(10'000);
    layout.endLayout();
    // In text that is not reordered, each cursor position lies to the right of the one before. An
    // override that took effect would make them run backwards.
    for (int i = 0; i < shown.size(); ++i) EXPECT_LT(line.cursorToX(i), line.cursorToX(i + 1)) << i;
  }
}

TEST_F(WindowUsersTest, listsEveryUserWithHowItIsReached) {
  open();
  const struct {
    QString name, label, status, version;
    bool shown;
  } rows[] = {
      {"Ann Lee", "Ann Lee", "on at 10.0.0.2", "5.1", true},
      {"Bob", "Bob", "on via Srv", "5.1", true},
      {"Cid", "Cid", "off", "5.0", true},
      {"Dee", "Dee", "off", "5.0", false},
      {"Me", "Me", "on at 127.0.0.1", "5.0", true},
      {"Srv", "Srv (server)", "on at 10.0.0.9", "5.2", true},
  };
  ASSERT_EQ(window->users->topLevelItemCount(), int(std::size(rows)));
  for (int r = 0; r < int(std::size(rows)); ++r) {
    SCOPED_TRACE(rows[r].name.toStdString());
    QTreeWidgetItem* item = window->users->topLevelItem(r);
    EXPECT_EQ(WindowUsers::rowName(r, *window->users), rows[r].name);
    EXPECT_EQ(item->text(0), rows[r].label);
    EXPECT_EQ(item->text(1), rows[r].status);
    EXPECT_EQ(item->text(2), rows[r].version);
    EXPECT_EQ(item->checkState(0), rows[r].shown ? Qt::Checked : Qt::Unchecked);
  }
  EXPECT_EQ(window->users->objectName(), "users");
  EXPECT_TRUE(window->users->isColumnHidden(2));
  const int plainWidth = window->width();
  delete window.data();

  // With Alt held the version shows; the server column needs two servers.
  for (const bool secondServer : {false, true}) {
    SCOPED_TRACE(secondServer);
    // The second server is off and still counts: the column depends on servers known, not on
    // servers that are on.
    if (secondServer) directory->addTCPIP("Srv2", "10.0.0.10", false, "linux", "5.2", "s", false);
    open(true);
    EXPECT_FALSE(window->users->isColumnHidden(2));
    EXPECT_EQ(window->users->isColumnHidden(3), !secondServer);
    // Both widths contain the 70 added at each opening, so the difference is 50 for Version, or 50
    // + 100 = 150 with Server.
    EXPECT_EQ(window->width(), plainWidth + (secondServer ? 150 : 50));
    delete window.data();
  }
}

TEST_F(WindowUsersTest, deleteIsOfferedOnlyWhereNoServerWouldUndoIt) {
  const struct {
    const char* what;
    bool amServer, serverSeen;
    bool shown;
  } rows[] = {
      {"a client of a seen server", false, true, false},
      {"a server", true, true, true},
      {"no server ever seen", false, false, true},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    server = r.amServer;
    // Zeroing the time takes Srv out of the servers seen while it stays in the directory. It is
    // not set back, so this row has to come last.
    if (!r.serverSeen) directory->getDestination("Srv")->lastTimeSeenByMe = 0;
    open();
    EXPECT_EQ(window->delete_but->isVisibleTo(window), r.shown);
    delete window.data();
  }
}

TEST_F(WindowUsersTest, okHidesAndShowsUsersAndSavesOnlyWhatChanged) {
  open();
  // First pass: OK with no box touched must neither save nor notify.
  window->ok_but->click();
  EXPECT_TRUE(closed());
  EXPECT_EQ(directory->saves, 0);
  EXPECT_TRUE(client.heard.isEmpty());

  open();
  row("Ann Lee")->setCheckState(0, Qt::Unchecked);
  row("Dee")->setCheckState(0, Qt::Checked);
  window->cancel_but->click();
  EXPECT_TRUE(closed());
  // The same two edits as in the last pass, but cancelled: the directory must not have changed.
  EXPECT_TRUE(directory->getDestination("Ann Lee")->getData("h").isEmpty());

  open();
  row("Ann Lee")->setCheckState(0, Qt::Unchecked);
  row("Dee")->setCheckState(0, Qt::Checked);
  window->ok_but->click();
  EXPECT_TRUE(closed());
  EXPECT_EQ(directory->getDestination("Ann Lee")->getData("h"), "1");
  EXPECT_EQ(directory->getDestination("Dee")->getData("h"), "");
  // Two destinations changed, yet there is one save and one refresh, because both come after the
  // loop over the rows.
  EXPECT_EQ(directory->saves, 1);
  EXPECT_EQ(client.heard, QStringList{"refresh "});
  EXPECT_TRUE(sent.isEmpty());
}

TEST_F(WindowUsersTest, deleteCollectsUsersWhoAreOffAndOkAnnouncesThem) {
  // Srv counts as seen, so Delete is offered here only because this peer is a server itself.
  server = true;
  directory->addTCPIP(longName, "10.0.0.11", true, "linux", "5.0", "", true);
  open();
  selectOnly({"Me"});
  EXPECT_FALSE(window->delete_but->isEnabled());
  selectOnly({"Cid"});
  EXPECT_TRUE(window->delete_but->isEnabled());

  // Users who are on stay, and say so; those who are off go; the own row is skipped.
  const struct {
    QStringList selected;
    QString alert;
  } rows[] = {
      {{"Bob"}, "Bob is currently on.  Please turn off before deleting."},
      {{"Ann Lee", "Srv"}, "Srv, Ann Lee are currently on.  Please turn off before deleting."},
      {{"Ann Lee", "Srv", longName},
       "Many users are currently on.  Please turn off before deleting."},
      {{"Cid", "Dee", "Me"}, ""},
  };
  // All rows run in one window, so a removal would carry over to the next. Only the last row takes
  // users out: Cid and Dee go without an alert, and Me stays.
  for (const auto& r : rows) {
    SCOPED_TRACE(r.alert.toStdString());
    alerts.clear();
    selectOnly(r.selected);
    window->delete_but->click();
    EXPECT_EQ(alerts, r.alert.isEmpty() ? QStringList() : QStringList{r.alert});
  }
  EXPECT_EQ(names(), (QStringList{"Ann Lee", "Bob", "Me", "Srv", longName}));
  window->cancel_but->click();
  EXPECT_TRUE(closed());
  // Cid and Dee had already been collected; Cancel drops them with the window, and the next one
  // lists them again.
  EXPECT_TRUE(sent.isEmpty());

  open();
  selectOnly({"Cid", "Dee"});
  window->delete_but->click();
  window->ok_but->click();
  EXPECT_TRUE(closed());
  // Dee stands below Cid, and rows are taken from the bottom up.
  EXPECT_EQ(sent, (QStringList{"Dee", "Cid"}));
}

// A whole office selected and deleted: the window reads its selection again once, not once a
// row taken out (the square of the list).
TEST_F(WindowUsersTest, deletingAWholeOfficeIsOneChange) {
  server = true;
  for (int i = 0; i < 2000; ++i)
    directory->addTCPIP(QStringLiteral("User %1").arg(i, 4, 10, QLatin1Char('0')), "10.0.0.12",
                        false, "linux", "5.0", "", true);
  open();
  int told = 0;
  // Connected after the window is open, so that filling the list is not counted.
  QObject::connect(window->users, &QTreeWidget::itemSelectionChanged, [&] { ++told; });
  window->users->menuHandler("EditSelectAll");
  EXPECT_EQ(told, 1);
  told = 0;
  window->delete_but->click();
  // The rows are taken out with the list's signals blocked; without that, the count could grow
  // with the number of rows.
  EXPECT_LE(told, 1);
  // Select-all also took in the users who are on and the local one. Ann Lee, Bob and Srv are on
  // and Me is passed over, so these four stay, and the three who are on share a single alert.
  EXPECT_EQ(names(), (QStringList{"Ann Lee", "Bob", "Me", "Srv"}));
  EXPECT_EQ(alerts.size(), 1);
}

}  // namespace
}  // namespace quillet
