// The users and groups windows as the menu opens them over a started program: the one groups
// editor over the program's groups store and its directory, and the users window as a sheet of
// the main window.
#include <gtest/gtest.h>

#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTreeWidget>

#include "admin/windowNetworking.h"
#include "app/appMenuHandlers.h"
#include "app/appShellHosts.h"
#include "app/appTestSupport.h"
#include "core/ZQnetworking.h"
#include "directory/XJdestinationList.h"
#include "transport/XJnode.h"
#include "users/WindowGroups.h"
#include "users/WindowUsers.h"
#include "users/ZQgroups.h"
#include "widgets/ListBoxSelectAllable.h"

namespace quillet {
namespace {

using appTests::fakePlatform;

class appShellHostsTest : public ::testing::Test {
 protected:
  appShellHostsTest() {
    platform.seedNetworking();
    platform.seedIdentity("beta");
    EXPECT_TRUE(a.Event_Open());
    // Known peers, all on loopback addresses: nothing here sends, but nothing could go astray.
    a.node->destinations->addTCPIP("Ann", "127.0.0.9", true, "linux", "5.0", "", true);
    a.node->destinations->addTCPIP("Cid", "127.0.0.10", false, "linux", "5.0", "", true);
    static_cast<appTests::fakeMainWindow*>(a.theMainWin.get())->hasWindow = true;
  }

  template <class W>
  QList<W*> open() {
    QList<W*> shown;
    for (QWidget* w : QApplication::allWidgets())
      if (auto* window = dynamic_cast<W*>(w); window && window->isVisible()) shown << window;
    return shown;
  }

  fakePlatform platform;
  app a{platform};
};

TEST_F(appShellHostsTest, theGroupsItemOpensOneEditorThatStoresIntoTheProgramsGroups) {
  a.groups->set("Team", "Ann");
  a.menuHandlers->EditGroups_Action();
  a.menuHandlers->doEditGroups();  // the groups pop-up's "Edit Groups…"
  ASSERT_EQ(open<WindowGroups>().size(), 1);
  WindowGroups& editor = *open<WindowGroups>().first();
  QStringList users;
  for (int row = 0; row < editor.dests->count(); ++row) users << editor.dests->item(row)->text();
  EXPECT_EQ(users, (QStringList{"Ann", "beta", "Cid"}));

  editor.groups->setCurrentRow(0);
  editor.dests->item(2)->setCheckState(Qt::Checked);
  editor.ok_but->click();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(a.groups->get("Team").toString(), "Ann;Cid");
  EXPECT_TRUE(open<WindowGroups>().isEmpty());
  ZQgroups stored(platform.dataFolderPath());
  EXPECT_EQ(stored.get("Team").toString(), "Ann;Cid");
}

TEST_F(appShellHostsTest, theUsersItemShowsTheUsersWindowAsASheetAndItHidesUsers) {
  a.menuHandlers->EditUsers_Action();
  ASSERT_EQ(open<WindowUsers>().size(), 1);
  WindowUsers& window = *open<WindowUsers>().first();
  EXPECT_EQ(window.windowModality(), Qt::WindowModal);
  EXPECT_EQ(window.parentWidget(), a.theMainWin->widget());
  ASSERT_EQ(window.users->topLevelItemCount(), 3);
  EXPECT_EQ(window.users->topLevelItem(0)->text(1), "on at 127.0.0.9");
  a.menuHandlers->EditUsers_Action();
  EXPECT_EQ(open<WindowUsers>().size(), 1);

  window.users->topLevelItem(0)->setCheckState(0, Qt::Unchecked);
  window.ok_but->click();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(open<WindowUsers>().isEmpty());
  EXPECT_EQ(a.node->destinations->getDestination("Ann")->getData("h"), "1");
}

// A quit by signal may come while the networking window waits in its scan list: the quit's
// clean-up closes the window, dropping what is pending in it, but must not destroy it under its
// own dialog.
TEST_F(appShellHostsTest, theQuitClosesTheNetworkingWindowEvenWhileItsScanListIsOpen) {
  const QString before = a.networking->get("IPscanningRangeList").toString();
  bool alive = false;
  a.hosts->editScanList = [&](QWidget* parent, QString& ranges, int32_t&, int32_t&) {
    QPointer<QWidget> window = parent;
    a.hosts->closeWindows();  // as the quit's clean-up does from inside the dialog's loop
    alive = !window.isNull();
    ranges = "10.0.0.1-9:3484:t=Lab";
    return true;  // the window goes on with the answer
  };
  a.hosts->showNetworking();
  windowNetworking* window = a.hosts->openNetworkingWindow();
  ASSERT_TRUE(window);
  window->editScanList_but_Action();
  EXPECT_TRUE(alive);
  EXPECT_TRUE(window->isClosed());
  EXPECT_EQ(a.hosts->openNetworkingWindow(), nullptr);
  EXPECT_EQ(a.networking->get("IPscanningRangeList").toString(), before);
}

}  // namespace
}  // namespace quillet
