// The lock as the whole application holds it: whatever locked the program and whatever asks for it
// from outside, nothing of it shows before the right password, and then the main window shows with
// what was held for it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "app/ZQhidingHandler.h"
#include "app/appMenuHandlers.h"
#include "app/appMessageRoad.h"
#include "app/appTestSupport.h"
#include "app/inactivePasswordTimer.h"
#include "app/messageRoadFakes.h"
#include "core/exceptions.h"
#include "core/storeTrouble.h"
#include "core/testApplication.h"
#include "core/ui/ProcessDeclares.h"
#include "core/ui/windowDeclares.h"
#include "core/userIdentity.h"
#include "mainwindow/WindowMain.h"
#include "messages/XJattacher.h"
#include "widgets/windowMenuItem.h"

namespace quillet {
namespace {

enum class lockKind { atLaunch, hideAndLock, idle };
enum class wayIn { laterLaunch, laterLaunchWithFile, trayShow, arrival, windowMenu };

const char* name(lockKind k) {
  switch (k) {
    case lockKind::atLaunch:
      return "at launch";
    case lockKind::hideAndLock:
      return "Hide and Lock";
    case lockKind::idle:
      return "idle";
  }
  return "";
}

const char* name(wayIn w) {
  switch (w) {
    case wayIn::laterLaunch:
      return "a later launch";
    case wayIn::laterLaunchWithFile:
      return "a later launch with a file";
    case wayIn::trayShow:
      return "the tray's Show";
    case wayIn::arrival:
      return "an arriving message";
    case wayIn::windowMenu:
      return "the Window menu";
  }
  return "";
}

// The program's windows on the screen (the unlock prompt here is not one: it has no window).
QStringList visibleWindows() {
  QStringList shown;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible() && windowDeclares::isProgramWindow(w))
      shown << (w->windowTitle().isEmpty() ? QString(w->metaObject()->className())
                                           : w->windowTitle());
  return shown;
}

struct lockedApp {
  explicit lockedApp(lockKind kind) {
    platform.seedNetworking();
    platform.seedIdentity("alpha", [kind](userIdentity& identity) {
      identity.setPassword("secret");
      identity.set("usePassword", true);
      identity.set("onLaunch", kind == lockKind::atLaunch);
    });
    platform.unlockAnswer = [this] {
      ++prompts;
      seenAtPrompt << visibleWindows();
      if (atPrompt) atPrompt();
      return std::exchange(answer, true);
    };
    file = dir.filePath("x.txt");
    QFile(file).open(QIODevice::WriteOnly);
  }
  ~lockedApp() {
    windowMenuItem::setTargets(nullptr);
    ProcessDeclares::ProcessShowHideApp(true);
    // The alert windows go while the settings they save their places in are there.
    if (a && a->road) a->road->road.closeAllAlerts(false);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    a.reset();
  }

  void comeIn(wayIn way) {
    switch (way) {
      case wayIn::laterLaunch:
        a->showRequested({});
        break;
      case wayIn::laterLaunchWithFile:
        a->showRequested({file});
        break;
      case wayIn::trayShow:
        a->myHidingHandler->wstMouseLeftButtonDown();
        break;
      case wayIn::arrival:
        a->road->road.handleMessageArrival(
            roadFakes::arrival("gamma", "", "Are you there?", QString::number(++ids), "alpha"));
        break;
      case wayIn::windowMenu: {
        windowMenuItem item;
        item.setType("WindowMain");
        item.Event_Action();
        break;
      }
    }
  }
  int attachments() {
    return platform.main && platform.main->attachments ? platform.main->attachments->getCount()
                                                       : -1;
  }
  bool alertShown() {
    return visibleWindows().filter(QStringLiteral("Message from gamma")).size() == 1;
  }

  appTests::platformWithWindow platform;
  std::unique_ptr<app> a;
  QTemporaryDir dir;
  QString file;
  int prompts = 0, ids = 200;
  bool answer = true;  // the prompt's next answer: the right password, or Cancel
  QList<QStringList> seenAtPrompt;
  std::function<void()> atPrompt;
};

TEST(appLock, nothingButThePromptShowsUntilTheRightPassword) {
  const wayIn ways[] = {wayIn::laterLaunch, wayIn::laterLaunchWithFile, wayIn::trayShow,
                        wayIn::arrival, wayIn::windowMenu};
  for (lockKind kind : {lockKind::hideAndLock, lockKind::idle}) {
    for (wayIn way : ways) {
      SCOPED_TRACE(std::string(name(kind)) + ", " + name(way));
      lockedApp s(kind);
      s.a = std::make_unique<app>(s.platform);
      ASSERT_TRUE(s.a->Event_Open());
      QWidget* main = s.platform.main;
      ASSERT_TRUE(main->isVisible());
      // Nothing asked for the password at launch: the prompt is made when the lock first asks.
      EXPECT_FALSE(s.platform.journal.contains("makeUnlockPrompt"));
      if (kind == lockKind::hideAndLock)
        // The desktop need not report the program leaving.
        s.a->menuHandlers->_appHideLock_Action();
      else
        s.a->myHidingHandler->doInactivePasswordTimerAction();
      EXPECT_EQ(visibleWindows(), QStringList());

      // Cancelled first: locked still, and nothing shows; then the right password.
      s.answer = false;
      s.comeIn(way);
      EXPECT_EQ(visibleWindows(), QStringList());
      ASSERT_TRUE(QTest::qWaitFor([&] { return s.prompts == 1; }, kOutcomeWaitMs));
      QTest::qWait(20);
      EXPECT_EQ(visibleWindows(), QStringList());
      EXPECT_GE(s.a->myHidingHandler->hideState, ZQhidingHandler::locked);
      s.comeIn(way);
      EXPECT_EQ(visibleWindows(), QStringList());
      ASSERT_TRUE(QTest::qWaitFor([&] { return s.prompts == 2; }, kOutcomeWaitMs));
      for (const QStringList& seen : s.seenAtPrompt) EXPECT_EQ(seen, QStringList());
      EXPECT_EQ(s.platform.journal.count("makeUnlockPrompt"), 1);

      EXPECT_EQ(s.a->myHidingHandler->hideState, ZQhidingHandler::shown);
      EXPECT_TRUE(main->isVisible());
      if (way == wayIn::laterLaunchWithFile) {
        EXPECT_EQ(s.attachments(), 1);
      }
      if (way == wayIn::arrival) {
        EXPECT_TRUE(s.alertShown()) << visibleWindows().join(", ").toStdString();
      }
    }
  }
}

TEST(appLock, aLaterLaunchDuringTheLaunchPromptWaitsForThePassword) {
  for (wayIn way : {wayIn::laterLaunch, wayIn::laterLaunchWithFile}) {
    SCOPED_TRACE(name(way));
    lockedApp s(lockKind::atLaunch);
    s.atPrompt = [&] {
      s.comeIn(way);
      QTest::qWait(20);
      EXPECT_EQ(visibleWindows(), QStringList());
    };
    s.a = std::make_unique<app>(s.platform);
    ASSERT_TRUE(s.a->Event_Open());
    EXPECT_EQ(s.prompts, 1);
    EXPECT_EQ(s.seenAtPrompt.value(0), QStringList());
    EXPECT_TRUE(s.platform.main->isVisible());
    if (way == wayIn::laterLaunchWithFile) {
      EXPECT_EQ(s.attachments(), 1);
    }
  }
}

// What the program asks on its own (the first automatic deletion's question, a store's trouble,
// an internal error) never shows over a locked program: it waits for the right password, then
// shows in the order it came.
TEST(appLock, questionsWaitForTheRightPasswordThenShow) {
  for (lockKind kind : {lockKind::hideAndLock, lockKind::idle}) {
    SCOPED_TRACE(name(kind));
    lockedApp s(kind);
    s.a = std::make_unique<app>(s.platform);
    ASSERT_TRUE(s.a->Event_Open());
    ASSERT_TRUE(s.a->prefs->get("firstAutoDelete").toBool());
    if (kind == lockKind::hideAndLock)
      s.a->menuHandlers->_appHideLock_Action();
    else
      s.a->myHidingHandler->doInactivePasswordTimerAction();
    s.platform.journal.clear();

    storeTrouble::reset();  // only the first failed save of a run is told
    storeTrouble::saveFailed(s.platform.storage() + "/Preferences", "No space left on device");
    QTest::qWait(20);  // told from the event loop
    // The deletion that would ask goes no further for now.
    EXPECT_TRUE(s.a->XJmessengerClientCancelAutoDelete({"1"}));
    EXPECT_TRUE(s.a->XJmessengerClientCancelAutoDelete({"1"}));  // 12 hours on, still locked
    EXPECT_TRUE(s.a->Event_UnhandledException(NilObjectException("x")));
    QTest::qWait(50);
    const QStringList asked = {"caution Quillet cannot save its files.",
                               "askYesNo Ok to delete old sent mail and trash?",
                               "internalError NilObjectException"};
    // A bug's report goes on with its place and text after the kind.
    const auto journal = [&] {
      QStringList lines;
      for (const QString& line : s.platform.journal)
        lines << (line.startsWith(asked[2]) ? asked[2] : line);
      return lines;
    };
    for (const QString& question : asked) EXPECT_FALSE(journal().contains(question));
    EXPECT_EQ(visibleWindows(), QStringList());

    // A Cancel at the prompt keeps them waiting.
    s.answer = false;
    s.comeIn(wayIn::laterLaunch);
    ASSERT_TRUE(QTest::qWaitFor([&] { return s.prompts == 1; }, kOutcomeWaitMs));
    QTest::qWait(50);
    for (const QString& question : asked) EXPECT_FALSE(journal().contains(question));

    s.comeIn(wayIn::laterLaunch);
    ASSERT_TRUE(QTest::qWaitFor([&] { return s.prompts == 2; }, kOutcomeWaitMs));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return journal().contains("internalError NilObjectException"); }, kOutcomeWaitMs));
    QStringList shown;
    for (const QString& line : journal())
      if (asked.contains(line)) shown << line;
    EXPECT_EQ(shown, asked) << s.platform.journal.join("\n").toStdString();
    // Agreed to: asked no more.
    EXPECT_FALSE(s.a->prefs->get("firstAutoDelete").toBool());
    // The bug's report, once shown, ends the program.
    EXPECT_EQ(s.platform.programEnds, 1);
  }
  storeTrouble::reset();
  // That end was the program's only: a modal dialog of whatever comes next still runs its loop.
  QDialog next;
  QTimer::singleShot(0, &next, [&next] { next.done(7); });
  EXPECT_EQ(next.exec(), 7);
}

}  // namespace
}  // namespace quillet
