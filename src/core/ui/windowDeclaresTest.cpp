/*
 * Checks the window functions, and the hiding and showing of the whole program through
 * ProcessDeclares, on three real widgets. SetUp activates each widget before it makes the next, so
 * windowList starts a test as 2, 1, 0, and later expectations follow from moving one entry to the
 * front. Hidden state and the kept window belong to the process and not to the fixture, so
 * TearDown puts both back for the next test. The window system has to grant activation, or SetUp
 * fails.
 */
#include <gtest/gtest.h>

#include <QTest>
#include <QWidget>
#include <memory>

#include "core/testApplication.h"
#include "core/ui/ProcessDeclares.h"
#include "core/ui/uiTestApp.h"
#include "core/ui/windowDeclares.h"

namespace quillet {
namespace {

// Three windows at places of their own, shown and activated in turn: the last is in front.
class windowsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    uiTestApp();
    for (int i = 0; i < 3; ++i) {
      auto w = std::make_unique<QWidget>();
      w->setWindowTitle(QString::number(i));
      w->setGeometry(100 + 40 * i, 100 + 30 * i, 300 + 10 * i, 200);
      w->show();
      w->activateWindow();
      // Activation reaches the widget as an event, later than the call. Without the wait the next
      // window could be shown first, and the order the tracker records might no longer be 2, 1, 0.
      ASSERT_TRUE(QTest::qWaitForWindowActive(w.get(), kOutcomeWaitMs));
      windows.push_back(std::move(w));
    }
  }
  // Runs while the fixture still owns the widgets, so the kept window is forgotten before it is
  // destroyed.
  void TearDown() override {
    ProcessDeclares::ProcessShowHideApp(true);
    ProcessDeclares::setWindowKeptWhenHidden(nullptr);
  }
  QWidget* at(int i) { return windows[i].get(); }
  std::vector<std::unique_ptr<QWidget>> windows;
};

TEST_F(windowsTest, listRunsFromTheLastActivatedToTheFirst) {
  EXPECT_EQ(windowDeclares::windowList(), (QList<QWidget*>{at(2), at(1), at(0)}));
  // The WindowActivate event takes window 0 out of 2, 1, 0 and puts it in front, which gives 0, 2,
  // 1.
  at(0)->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(at(0), kOutcomeWaitMs));
  EXPECT_EQ(windowDeclares::windowList(), (QList<QWidget*>{at(0), at(2), at(1)}));
  EXPECT_TRUE(windowDeclares::isCarbonWindowActive(at(0)));
  EXPECT_FALSE(windowDeclares::isCarbonWindowActive(at(1)));
  EXPECT_FALSE(windowDeclares::isCarbonWindowActive(nullptr));
}

TEST_F(windowsTest, bringingForwardKeepsOrderActiveWindowAndHiddenWindows) {
  // The tracker watches showing and activation but not hiding, so window 1 keeps its middle place
  // in the list checked at the end.
  at(1)->hide();
  windowDeclares::bringVisibleCarbonWindowsForward();
  QApplication::processEvents();
  EXPECT_FALSE(at(1)->isVisible());
  EXPECT_TRUE(windowDeclares::isCarbonWindowActive(at(2)));
  EXPECT_EQ(windowDeclares::windowList(), (QList<QWidget*>{at(2), at(1), at(0)}));
}

TEST_F(windowsTest, zoomingTwiceGivesBackTheSizeAndPlaceAndCollapsingMinimises) {
  const QRect before = at(1)->geometry();
  windowDeclares::setCarbonWindowZoomed(at(1));
  QApplication::processEvents();
  EXPECT_TRUE(at(1)->isMaximized());
  EXPECT_NE(at(1)->geometry(), before);
  windowDeclares::setCarbonWindowZoomed(at(1));
  QApplication::processEvents();
  EXPECT_FALSE(at(1)->isMaximized());
  EXPECT_EQ(at(1)->geometry(), before);
  windowDeclares::SetWindowCollapsed(at(0));
  EXPECT_TRUE(at(0)->isMinimized());
  windowDeclares::SetWindowCollapsed(nullptr);
  windowDeclares::setCarbonWindowZoomed(nullptr);
}

TEST_F(windowsTest, hidingUnmapsWindowsInPlaceAndShowingRestoresThem) {
  at(1)->hide();  // hidden before: stays hidden
  // Moves window 0 off the 100, 100 that SetUp gave it, so putting it back at its first place
  // would not pass for restoring it.
  at(0)->move(420, 260);
  QApplication::processEvents();
  QList<QRect> places;
  for (auto& w : windows) places << w->geometry();

  ProcessDeclares::ProcessShowHideApp(false);
  EXPECT_FALSE(ProcessDeclares::isCarbonAppVisible());
  for (auto& w : windows) EXPECT_FALSE(w->isVisible());
  for (int i = 0; i < 3; ++i) EXPECT_EQ(at(i)->geometry(), places[i]) << "never moved off screen";

  ProcessDeclares::ProcessShowHideApp(true);
  QApplication::processEvents();
  EXPECT_TRUE(ProcessDeclares::isCarbonAppVisible());
  EXPECT_TRUE(at(0)->isVisible());
  EXPECT_FALSE(at(1)->isVisible());
  EXPECT_TRUE(at(2)->isVisible());
  for (int i : {0, 2}) EXPECT_EQ(at(i)->geometry(), places[i]);
  EXPECT_EQ(windowDeclares::windowList().front(), at(2)) << "the front window is in front again";
}

TEST_F(windowsTest, theTrayIconsDockedWindowStaysWhileTheProgramHides) {
  // The window Qt docks in an X11 tray for a tray icon, as it makes it.
  QWidget tray(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::BypassWindowManagerHint);
  // The name alone keeps this widget out: its type is Qt::Window, which isProgramWindow would
  // otherwise accept.
  tray.setObjectName("QSystemTrayIconSys");
  tray.show();
  EXPECT_FALSE(windowDeclares::windowList().contains(&tray));
  ProcessDeclares::ProcessShowHideApp(false);
  EXPECT_TRUE(tray.isVisible());
  EXPECT_FALSE(at(0)->isVisible());
}

TEST_F(windowsTest, selectingAMinimisedWindowBringsItBackInFront) {
  at(0)->showMaximized();
  // The widget now carries the maximised and the minimised state together; SelectWindow clears
  // just the second, so the window returns maximised.
  at(0)->showMinimized();
  windowDeclares::SelectWindow(at(0));
  EXPECT_FALSE(at(0)->isMinimized());
  EXPECT_TRUE(at(0)->isMaximized());
  EXPECT_TRUE(QTest::qWaitForWindowActive(at(0), kOutcomeWaitMs));
  windowDeclares::SelectWindow(nullptr);
}

TEST_F(windowsTest, withoutATrayTheKeptWindowStaysMinimisedWhileHidden) {
  ProcessDeclares::setWindowKeptWhenHidden(at(0));
  ProcessDeclares::ProcessShowHideApp(false);
  // A minimised widget still counts as visible to Qt, so these two checks together tell it from a
  // hidden one.
  EXPECT_TRUE(at(0)->isVisible());
  EXPECT_TRUE(at(0)->isMinimized());
  EXPECT_FALSE(at(1)->isVisible());
  windows[2].reset();  // a window closed while hidden is simply not brought back
  ProcessDeclares::ProcessBringAppToFront(nullptr);
  QApplication::processEvents();
  EXPECT_TRUE(ProcessDeclares::isCarbonAppVisible());
  EXPECT_FALSE(at(0)->isMinimized());
  EXPECT_TRUE(at(1)->isVisible());
}

TEST_F(windowsTest, theFrontProcessIsThisOneWhileItIsActive) {
  EXPECT_EQ(ProcessDeclares::GetCurrentMacProcess(), QCoreApplication::applicationPid());
  EXPECT_EQ(ProcessDeclares::GetFrontMacProcess(), QCoreApplication::applicationPid());
  // These two calls have no expectation of their own; they just have to return.
  ProcessDeclares::BringMacProcessToFront(std::nullopt);
  ProcessDeclares::BringMacProcessToFront(ProcessDeclares::otherProcess);
  ProcessDeclares::ProcessShowHideApp(false);
  ProcessDeclares::BringMacProcessToFront(ProcessDeclares::GetCurrentMacProcess(), true);
  EXPECT_TRUE(ProcessDeclares::isCarbonAppVisible()) << "bringing forward shows a hidden program";
}

}  // namespace
}  // namespace quillet
