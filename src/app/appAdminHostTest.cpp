// The administration window as the program opens it: from the main window's Tools menu, over the
// application's own send paths.
#include <gtest/gtest.h>

#include <QTest>

#include "admin/WindowAdmin.h"
#include "admin/WindowScanTimer.h"
#include "app/QuilletMessenger.h"
#include "app/appTestSupport.h"
#include "core/testApplication.h"
#include "directory/XJdestinationList.h"
#include "editing/editFieldUndoableKeyChecker.h"
#include "mainwindow/WindowMain.h"
#include "mainwindow/XJdestsListBoxHandler.h"
#include "messages/XJenvelope.h"
#include "messages/XJmessage.h"
#include "transport/XJnode.h"

namespace quillet::appTests {
namespace {

// Gives each test a program started as "alpha" with a real main window and one other user, "beta",
// in its directory. A test asserts `started` before anything else, because a constructor can't use
// ASSERT_TRUE to stop the test itself.
class appAdminHostTest : public ::testing::Test {
 protected:
  appAdminHostTest() {
    // Networking and identity are seeded before Event_Open, which starts the program over them.
    platform.seedNetworking();
    platform.seedIdentity("alpha");
    a = std::make_unique<app>(platform);
    started = a->Event_Open();
    // A peer on loopback, where nothing listens: its mail waits.
    a->node->destinations->addTCPIP("beta", "127.0.0.9", true, {}, "5.0", {}, true);
  }
  ~appAdminHostTest() override {
    // The application goes first, while the platform and its main window still exist; the deferred
    // deletions it leaves are then run here, so no widget lingers into the next test.
    a.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  // Opens the window through the menu and looks it up among the main window's children. Null means
  // none was found or more than one, so a duplicate fails the caller's assertion too.
  WindowAdmin* openAdministration() {
    platform.main->menuHandler("ToolsAdminister");
    // Windows already closed but awaiting deletion would still be found as children, so they are
    // cleared before the count.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const auto open = platform.main->findChildren<WindowAdmin*>();
    return open.size() == 1 ? open.first() : nullptr;
  }

  // The control mail of `kind` this peer has made, once the messenger has stored it.
  std::shared_ptr<XJmessage> controlMail(const QString& kind, QString* id = nullptr) {
    // The wait's own result is dropped: on a timeout `found` stays null, and the callers assert on
    // that.
    std::shared_ptr<XJmessage> found;
    (void)QTest::qWaitFor(
        [&] {
          auto walk = a->messenger->iterateEnvelopes();
          std::shared_ptr<XJenvelope> envelope;
          while (walk->nextEnvelope(envelope)) {
            auto message = a->messenger->messages->getM(envelope->id);
            // An envelope whose message can't be had is passed over. The walk goes on after a
            // match, so with several of one kind the last one walked is returned, and `id` is set
            // along with it.
            if (!message || message->get("ZQctrlType").toString() != kind) continue;
            found = message;
            if (id) *id = envelope->id;
          }
          return found != nullptr;
        },
        kOutcomeWaitMs);
    return found;
  }

  // Declared before `a`, so it is built earlier and destroyed later than the application that uses
  // it.
  platformWithWindow platform;
  std::unique_ptr<app> a;
  bool started = false;
};

TEST_F(appAdminHostTest, administrationPushesSettingsThroughTheMessenger) {
  ASSERT_TRUE(started);
  WindowAdmin* admin = openAdministration();
  ASSERT_TRUE(admin);
  EXPECT_TRUE(admin->isVisible());
  EXPECT_TRUE(admin->isWindow());
  EXPECT_EQ(admin->parentWidget(), platform.main);

  // findText gives -1 for a missing entry, which would leave the box with no choice.
  admin->settingsChoice_pop->setCurrentIndex(admin->settingsChoice_pop->findText("Groups"));
  admin->destsHandler->setCurrentSelections("beta");
  // A click on a disabled button does nothing, so without this check a failure would show up only
  // after the full wait in controlMail.
  ASSERT_TRUE(admin->transmit_but->isEnabled());
  QTest::mouseClick(admin->transmit_but, Qt::LeftButton);
  QString id;
  auto mail = controlMail("settingsAdmin", &id);
  ASSERT_TRUE(mail);
  EXPECT_EQ(mail->get("ZQtype").toString(), "ctrl");
  EXPECT_TRUE(mail->defined("ZQgroups"));
  EXPECT_TRUE(mail->get("ZQgroups+").toBool());
  ASSERT_TRUE(a->messenger->getDelivery(id));
  // Addressed to the chosen user alone.
  const int32_t state = a->messenger->getDelivery(id)->getState("beta");
  EXPECT_TRUE(state == 0 || state == 3) << state;
  EXPECT_EQ(a->messenger->getDelivery(id)->getState("alpha"), -1);
}

TEST_F(appAdminHostTest, administrationRenamesAUserHereAndTellsTheOthers) {
  ASSERT_TRUE(started);
  WindowAdmin* admin = openAdministration();
  ASSERT_TRUE(admin);
  QTest::mouseClick(admin->name_rdb, Qt::LeftButton);
  admin->destsHandler->setCurrentSelections("beta");
  admin->newName_txt->setText("gamma");
  ASSERT_TRUE(admin->transmit_but->isEnabled());
  QTest::mouseClick(admin->transmit_but, Qt::LeftButton);
  // The rename is carried out here at once, and goes to the renamed user.
  EXPECT_TRUE(a->node->destinations->getDestination("gamma"));
  EXPECT_FALSE(a->node->destinations->getDestination("beta"));
  auto mail = controlMail("chgName");
  ASSERT_TRUE(mail);
  EXPECT_EQ(mail->get("name").toString(), "beta");
  EXPECT_EQ(mail->get("nameNew").toString(), "gamma");
}

// Covers both halves of the rule: asking again while the window is open gives the same window, and
// asking after a close gives a working one.
TEST_F(appAdminHostTest, closingTheWindowLetsAdministrationOpenAFreshOne) {
  ASSERT_TRUE(started);
  WindowAdmin* first = openAdministration();
  ASSERT_TRUE(first);
  // One at a time.
  EXPECT_EQ(openAdministration(), first);
  first->close();
  // The closed window stays a child of the main window until its deferred deletion runs.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(platform.main->findChildren<WindowAdmin*>().isEmpty());
  WindowAdmin* second = openAdministration();
  // Not compared with `first`, which points to a deleted window by now; a new one could even get
  // the same address.
  ASSERT_TRUE(second);
  EXPECT_TRUE(second->isVisible());
}

// Ctrl+Shift+T in the administration window brings up the scan timer window.
TEST_F(appAdminHostTest, ctrlShiftTShowsTheScanTimer) {
  ASSERT_TRUE(started);
  WindowAdmin* admin = openAdministration();
  ASSERT_TRUE(admin);
  // The instance is shared by the whole process, so one left open earlier would let the check
  // after the key press pass for nothing.
  ASSERT_FALSE(WindowScanTimer::instance());
  QTest::keyClick(admin, Qt::Key_T, Qt::ControlModifier | Qt::ShiftModifier);
  ASSERT_TRUE(WindowScanTimer::instance());
  EXPECT_TRUE(WindowScanTimer::instance()->isVisible());
  // Closed and deleted here for the same reason: a later test must not find it.
  WindowScanTimer::closeInstance();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace
}  // namespace quillet::appTests
