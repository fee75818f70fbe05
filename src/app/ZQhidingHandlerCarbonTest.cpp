// The hide-and-lock handler's states and what each change does to the windows, with the
// program-level calls of the platform recorded by a fake host.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QSystemTrayIcon>
#include <QTest>
#include <QWidget>
#include <functional>

#include "alerts/alertsFakes.h"
#include "alerts/incomingAlertWindow.h"
#include "app/ZQhidingHandlerCarbon.h"
#include "app/addedMenuItemStuff.h"
#include "core/testApplication.h"
#include "core/ui/uiTestApp.h"

namespace quillet {
namespace {

struct fakeHidingHost : hidingHost {
  bool processVisible = true, hiding = false, passwordRight = true, tray = true;
  QWidget* prompt = nullptr;
  QWidget* promptMadeLater = nullptr;  // what passwordPromptWindow makes
  int launchOnce = 0, prompts = 0, closeAll = 0, promptsMade = 0, unlocks = 0;
  QStringList calls;
  std::function<void()> atPrompt;

  bool onHiding() override { return hiding; }
  void setOnLaunchOnce() override { ++launchOnce; }
  bool checkPassword(const QString& password) override {
    ++prompts;
    calls << "prompt " + password;
    if (atPrompt) atPrompt();
    if (prompt) prompt->hide();  // as the modal prompt does once answered
    return passwordRight;
  }
  QWidget* passwordPromptWindow() override {
    if (promptMadeLater) ++promptsMade;
    return promptMadeLater;
  }
  void closeAllAlerts(bool) override { ++closeAll; }
  void unlocked() override { ++unlocks; }
  void ProcessShowHideApp(bool visible) override {
    processVisible = visible;
    calls << (visible ? "showApp" : "hideApp");
  }
  bool isCarbonAppVisible() override { return processVisible; }
  void ProcessBringAppToFront(QWidget* w) override {
    calls << (w ? "front " + w->objectName() : QString("front"));
  }
  ProcessDeclares::processSerialNumber GetFrontMacProcess() override { return 77; }
  void BringMacProcessToFront(const ProcessDeclares::processSerialNumber& psn) override {
    calls << QString("back to %1").arg(psn.value_or(-1));
  }
  void bringVisibleCarbonWindowsForward() override {}
  bool isCarbonWindowActive(QWidget*) override { return false; }
  bool hasTray() override { return tray; }
};

struct alertWindow : QWidget, hidingAlertWindow {
  using QWidget::QWidget;
};

class hidingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    uiTestApp();
    main.setObjectName("main");
    log.setObjectName("log");
    prompt.setObjectName("prompt");
    host.prompt = &prompt;
    main.move(100, 120);
    log.move(300, 340);
    main.show();
    log.show();
  }
  std::unique_ptr<ZQhidingHandlerCarbon> make(bool activated = true) {
    return std::make_unique<ZQhidingHandlerCarbon>(host, &main, &prompt, "secret", activated);
  }
  // Locks from the front as Hide and Lock does: the deactivation follows the hiding.
  void lock(ZQhidingHandlerCarbon& h) {
    h.doHideForPassword();
    h.handleDeactivation();
  }

  struct appFirst {
    appFirst() { uiTestApp(); }
  } first;
  fakeHidingHost host;
  QWidget main, log, prompt;
};

TEST_F(hidingTest, lockAndUnlockBringEveryWindowBackInPlace) {
  auto h = make();
  EXPECT_EQ(h->hideState, ZQhidingHandler::shown);
  h->doHideForPassword();
  EXPECT_EQ(host.launchOnce, 1);
  EXPECT_EQ(h->hideState, ZQhidingHandler::locked);
  EXPECT_FALSE(main.isVisible());
  EXPECT_FALSE(log.isVisible());
  EXPECT_FALSE(host.processVisible);
  h->handleDeactivation();
  EXPECT_EQ(h->hideState, ZQhidingHandler::locked);
  EXPECT_EQ(h->notifyWindow(), &prompt);

  // Cancelled prompt: locked again, nothing shown.
  host.passwordRight = false;
  h->handleActivation();
  EXPECT_EQ(host.calls.filter("prompt").value(0), "prompt secret");
  EXPECT_EQ(h->hideState, ZQhidingHandler::locked);
  EXPECT_FALSE(main.isVisible());
  EXPECT_EQ(host.unlocks, 0);

  // A changed password is the one asked for; the right one brings everything back in place.
  h->setPassword("newer");
  host.passwordRight = true;
  h->handleActivation();
  EXPECT_EQ(host.calls.filter("prompt").last(), "prompt newer");
  EXPECT_EQ(h->hideState, ZQhidingHandler::shown);
  EXPECT_TRUE(main.isVisible());
  EXPECT_TRUE(log.isVisible());
  EXPECT_EQ(main.pos(), QPoint(100, 120));
  EXPECT_EQ(log.pos(), QPoint(300, 340));
  EXPECT_TRUE(host.processVisible);
  EXPECT_EQ(h->notifyWindow(), &main);
  EXPECT_EQ(host.unlocks, 1);  // what waited for the password may show now
}

TEST_F(hidingTest, deactivationAndActivationByState) {
  struct row {
    bool processVisible, onHiding;
    int32_t after;
  };
  for (const row& r :
       {row{true, false, ZQhidingHandler::behind}, row{true, true, ZQhidingHandler::behind},
        row{false, false, ZQhidingHandler::hidden}, row{false, true, ZQhidingHandler::locked}}) {
    main.show();
    host.processVisible = r.processVisible;
    host.hiding = r.onHiding;
    auto h = make();
    h->handleDeactivation();
    EXPECT_EQ(h->hideState, r.after) << r.processVisible << r.onHiding;
    EXPECT_EQ(main.isVisible(), r.after != ZQhidingHandler::locked);
    const int prompts = host.prompts;
    h->handleActivation();
    // Coming back from behind or hidden asks nothing.
    EXPECT_EQ(host.prompts, prompts + (r.after == ZQhidingHandler::locked ? 1 : 0));
    EXPECT_EQ(h->hideState, ZQhidingHandler::shown);
    EXPECT_TRUE(host.processVisible);
  }
  // A main window never activated: the handler starts hidden; a hidden launch locks with
  // "onHiding".
  host.processVisible = false;
  host.hiding = true;
  auto h = make(false);
  EXPECT_EQ(h->hideState, ZQhidingHandler::hidden);
  h->doHideWithoutPassword();
  EXPECT_EQ(h->hideState, ZQhidingHandler::locked);
}

TEST_F(hidingTest, theIdleLockWhileLockedLeavesNothingForAfterTheUnlock) {
  auto h = make();
  lock(*h);
  // The idle lock running out again while locked or asking changes nothing.
  h->doInactivePasswordTimerAction();
  EXPECT_EQ(h->hideState, ZQhidingHandler::locked);
  h->setHideState(ZQhidingHandler::askingPassword);
  h->doInactivePasswordTimerAction();
  EXPECT_EQ(h->hideState, ZQhidingHandler::askingPassword);
  h->handleActivation();  // asking already: nothing
  h->setHideState(ZQhidingHandler::locked);
  h->handleActivation();
  // After the unlock, switching to another program only puts it behind.
  h->handleDeactivation();
  EXPECT_EQ(h->hideState, ZQhidingHandler::behind);
  // The idle lock from behind locks at once.
  h->doInactivePasswordTimerAction();
  EXPECT_EQ(h->hideState, ZQhidingHandler::locked);
  EXPECT_FALSE(main.isVisible());
}

TEST_F(hidingTest, windowClosedWhileLockedStaysClosed) {
  auto h = make();
  lock(*h);
  log.close();
  h->handleActivation();
  EXPECT_TRUE(main.isVisible());
  EXPECT_FALSE(log.isVisible());
}

TEST_F(hidingTest, aWindowShownAgainWhileLockedIsOutOfSightBeforeThePrompt) {
  auto h = make();
  lock(*h);
  main.show();  // by someone who did not ask the handler
  bool seen = true;
  host.atPrompt = [&] { seen = main.isVisible(); };
  h->handleActivation();
  EXPECT_FALSE(seen);
  EXPECT_TRUE(main.isVisible());
}

TEST_F(hidingTest, theTrayIconShowsTheProgramAndStaysWhileLocked) {
  auto h = make();
  ASSERT_TRUE(h->trayIcon());
  EXPECT_FALSE(h->trayIcon()->icon().isNull());
  lock(*h);
  EXPECT_TRUE(h->trayIcon()->isVisible());
  // Its Show asks for the password, once the click is done.
  h->wstMouseLeftButtonDown();
  EXPECT_EQ(host.prompts, 0);
  EXPECT_TRUE(QTest::qWaitFor([&] { return host.prompts == 1; }, kOutcomeWaitMs));
  EXPECT_EQ(h->hideState, ZQhidingHandler::shown);
  EXPECT_TRUE(main.isVisible());
}

TEST_F(hidingTest, withoutATrayTheLockedProgramLeavesItsPromptMinimised) {
  host.tray = false;
  auto h = make();
  prompt.setWindowModality(Qt::ApplicationModal);  // as the unlock prompt is made
  prompt.winId();                                  // shown before, at a launch that asked
  lock(*h);
  EXPECT_TRUE(prompt.isVisible());
  EXPECT_TRUE(prompt.isMinimized());
  // An idle lock falls due while the person may type in another program: the keyboard stays.
  EXPECT_TRUE(prompt.windowHandle()->property("_q_showWithoutActivating").toBool());
  EXPECT_NE(QGuiApplication::modalWindow(), prompt.windowHandle());
  h->handleActivation();
  EXPECT_TRUE(main.isVisible());
  EXPECT_FALSE(prompt.isVisible());
}

TEST_F(hidingTest, hideAndLockHoldsWithoutTheDeactivationAndThePromptAsksWhenRaised) {
  // The desktop may never report the program leaving the front: the prompt, minimised on the
  // task bar, keeps the focus or nothing does.
  host.tray = false;
  auto h = make();
  h->doHideForPassword();
  EXPECT_EQ(h->hideState, ZQhidingHandler::locked);
  EXPECT_TRUE(prompt.isMinimized());
  // Later launches, the tray's Show and the Window menu only ask for the password.
  h->showRequested();
  EXPECT_FALSE(main.isVisible());
  h->showHidingWindows();
  h->showWindow(&log);
  EXPECT_FALSE(log.isVisible());
  EXPECT_TRUE(QTest::qWaitFor([&] { return host.prompts == 1; }, kOutcomeWaitMs));
  QTest::qWait(20);
  EXPECT_EQ(host.prompts, 1);  // asked once for all of them
  EXPECT_TRUE(main.isVisible());
  EXPECT_TRUE(log.isVisible());

  // Raised from the task bar: it asks, though the program never seemed to leave and come back.
  host.passwordRight = false;
  h->doHideForPassword();
  QEvent activate(QEvent::WindowActivate);
  QCoreApplication::sendEvent(&prompt, &activate);
  EXPECT_TRUE(QTest::qWaitFor([&] { return host.prompts == 2; }, kOutcomeWaitMs));
  EXPECT_EQ(h->hideState, ZQhidingHandler::locked);  // cancelled: locked again
  EXPECT_TRUE(prompt.isMinimized());
  EXPECT_FALSE(main.isVisible());
}

TEST_F(hidingTest, aPromptMadeWhenTheLockFirstNeedsItServesAsOneMadeBefore) {
  for (const bool tray : {false, true}) {
    SCOPED_TRACE(tray ? "tray" : "no tray");
    host.tray = tray;
    host.promptsMade = host.prompts = 0;
    host.promptMadeLater = &prompt;
    auto h = std::make_unique<ZQhidingHandlerCarbon>(host, &main, nullptr, "secret", true);
    EXPECT_EQ(host.promptsMade, 0);
    lock(*h);
    EXPECT_EQ(h->notifyWindow(), &prompt);
    EXPECT_EQ(prompt.isMinimized(), !tray);
    EXPECT_FALSE(main.isVisible());
    // Raised from the task bar, it asks: its events are watched from when it was made.
    host.passwordRight = false;
    QEvent activate(QEvent::WindowActivate);
    QCoreApplication::sendEvent(&prompt, &activate);
    EXPECT_TRUE(QTest::qWaitFor([&] { return host.prompts == 1; }, kOutcomeWaitMs));
    EXPECT_EQ(h->hideState, ZQhidingHandler::locked);
    host.passwordRight = true;
    h->showRequested();
    EXPECT_TRUE(QTest::qWaitFor([&] { return host.prompts == 2; }, kOutcomeWaitMs));
    EXPECT_EQ(h->hideState, ZQhidingHandler::shown);
    EXPECT_TRUE(main.isVisible());
    EXPECT_EQ(host.promptsMade, 1);
    prompt.hide();
  }
}

TEST_F(hidingTest, whatComesUpWhileLockedIsHeldUntilTheRightPassword) {
  auto h = make();
  // The prompt has a native window already, as once it has shown (at a launch that asked): the
  // platform reads from there whether a showing takes the keyboard.
  prompt.setWindowModality(Qt::ApplicationModal);  // as the unlock prompt is made
  prompt.winId();
  auto quiet = [&] { return prompt.windowHandle()->property("_q_showWithoutActivating").toBool(); };
  // Whether the prompt is up, without the keyboard, before its modal loop starts: Qt asks the
  // window manager to activate every modal window it shows.
  QList<bool> quietAtPrompt;
  host.atPrompt = [&] {
    quietAtPrompt << (quiet() && prompt.isVisible() &&
                      QGuiApplication::modalWindow() != prompt.windowHandle());
  };
  main.hide();  // closed before the lock: a later launch still asks for it
  lock(*h);
  QWidget other;
  other.show();  // by someone who did not ask the handler
  EXPECT_TRUE(QTest::qWaitFor([&] { return !other.isVisible(); }, kOutcomeWaitMs));
  h->showRequested();
  EXPECT_FALSE(prompt.testAttribute(Qt::WA_ShowWithoutActivating));
  EXPECT_TRUE(QTest::qWaitFor([&] { return host.prompts == 1; }, kOutcomeWaitMs));
  EXPECT_TRUE(main.isVisible());
  EXPECT_TRUE(other.isVisible());

  // An arrival asks without taking the keyboard from another program.
  lock(*h);
  alertWindow alert;
  h->handleNotification(false, true, &alert);
  EXPECT_FALSE(alert.isVisible());
  EXPECT_TRUE(QTest::qWaitFor([&] { return host.prompts == 2; }, kOutcomeWaitMs));
  EXPECT_EQ(quietAtPrompt, QList<bool>({false, true}));
  // Shown next by the person, it takes the keyboard again, modal.
  EXPECT_FALSE(quiet());
  EXPECT_EQ(prompt.windowModality(), Qt::ApplicationModal);
  EXPECT_TRUE(alert.isVisible());
  // Once unlocked, windows show as they are asked to.
  QWidget later;
  later.show();
  QTest::qWait(20);
  EXPECT_TRUE(later.isVisible());
}

TEST_F(hidingTest, realAlertWindowsOpenAtTheSharedPlaceAndStackTwentyPixelsApart) {
  host.processVisible = true;
  auto h = make();
  alertsFakes::host alerts;
  auto first = incomingAlertWindow::make(*alertsFakes::arrival("Ann", "one", "1"), alerts);
  h->handleNotification(false, true, first.get());
  first->move(150, 160);  // the user moves it: the shared place follows
  auto second = incomingAlertWindow::make(*alertsFakes::arrival("Bob", "two", "2"), alerts);
  // Made at the shared place (window states keep the content's place, not the frame's).
  EXPECT_EQ(second->geometry().topLeft(), first->geometry().topLeft());
  h->handleNotification(false, true, second.get());
  EXPECT_EQ(second->pos(), first->pos() + QPoint(20, 20));  // shown below and right of it
  auto third = incomingAlertWindow::make(*alertsFakes::arrival("Cy", "three", "3"), alerts);
  h->handleNotification(false, true, third.get());
  EXPECT_EQ(third->pos(), first->pos() + QPoint(40, 40));
  for (auto* w : {first.get(), second.get(), third.get()}) w->close();
  first.reset();
  second.reset();
  third.reset();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(hidingTest, alertBehindAnotherProgramComesAloneAndGivesTheFrontBack) {
  host.processVisible = true;
  auto h = make();
  h->handleDeactivation();
  alertWindow first, second;
  first.setObjectName("first");
  first.move(50, 60);
  h->handleNotification(false, true, &first);
  EXPECT_TRUE(first.isVisible());
  EXPECT_EQ(first.pos(), QPoint(50, 60));  // the first alert keeps its place
  EXPECT_TRUE(first.topLeftSet);
  // The same sender's further message: the window is listed once.
  h->handleNotification(false, true, &first);
  EXPECT_EQ(h->alertsInFrontList(), QList<QWidget*>({&first}));
  EXPECT_TRUE(host.calls.filter("front").isEmpty());  // it takes no keyboard from another program

  h->handleNotification(false, true, &second);
  EXPECT_EQ(second.pos(), QPoint(70, 80));  // below and right of the lowest alert
  EXPECT_EQ(h->alertsInFrontList().size(), 2);

  h->WindowAlertClosing(&first, false, false);
  EXPECT_FALSE(host.calls.contains("back to 77"));
  h->WindowAlertClosing(&second, false, false);
  EXPECT_TRUE(host.calls.contains("back to 77"));
}

TEST_F(hidingTest, alertWhileHiddenComesAloneAndTheProgramHidesAgain) {
  host.processVisible = false;
  auto h = make();
  h->handleDeactivation();
  ASSERT_EQ(h->hideState, ZQhidingHandler::hidden);
  main.hide();  // hidden with the program
  log.hide();
  alertWindow alert;
  h->handleNotification(false, true, &alert);
  EXPECT_TRUE(alert.isVisible());
  EXPECT_FALSE(main.isVisible());
  EXPECT_FALSE(host.calls.contains("front"));  // the program itself is not brought forward
  // Clicking the alert activates the program; the others stay hidden while it is in front.
  h->handleActivation();
  EXPECT_EQ(h->hideState, ZQhidingHandler::shown);
  EXPECT_FALSE(host.processVisible);
  alert.close();
  h->WindowAlertClosing(&alert, false, false);
  EXPECT_EQ(host.calls.last(), "hideApp");
}

TEST_F(hidingTest, alertWhileLockedWaitsForThePassword) {
  auto h = make();
  lock(*h);
  alertWindow alert;
  h->handleNotification(false, true, &alert);
  EXPECT_FALSE(alert.isVisible());
  EXPECT_TRUE(h->isMoved(&alert));
  // The prompt comes once the notification is done; the right password shows the alert too.
  EXPECT_TRUE(QTest::qWaitFor([&] { return host.prompts == 1; }, kOutcomeWaitMs));
  EXPECT_EQ(h->hideState, ZQhidingHandler::shown);
  EXPECT_TRUE(alert.isVisible());
  EXPECT_TRUE(main.isVisible());
}

TEST_F(hidingTest, answeringAnAlertBringsTheWindowsBack) {
  host.processVisible = false;
  auto h = make();
  h->handleDeactivation();
  main.hide();
  alertWindow alert;
  alert.setAttribute(Qt::WA_DeleteOnClose, false);
  h->handleNotification(false, true, &alert);
  h->WindowAlertClosing(&alert, false, true);
  EXPECT_FALSE(alert.isVisible());
  EXPECT_TRUE(main.isVisible());
  EXPECT_TRUE(h->alertsInFrontList().isEmpty());
  h->WindowAlertClosing(&alert, true, true);
  EXPECT_EQ(host.closeAll, 1);
}

TEST_F(hidingTest, windowMenuShowsThroughTheHandler) {
  host.processVisible = false;
  auto h = make();
  h->handleDeactivation();
  alertWindow alert;
  h->handleNotification(false, true, &alert);  // hidden: alert alone
  main.hide();
  addedMenuItemStuff::hidingWindowTargets targets(
      *h, [this] { return &main; }, [this] { return &log; }, [] { return nullptr; });
  windowMenuItem::setTargets(&targets);
  windowMenuItem item;
  item.setType("WindowMain");
  item.Event_Action();
  EXPECT_TRUE(main.isVisible());
  windowMenuItem::setTargets(nullptr);
}

}  // namespace
}  // namespace quillet
