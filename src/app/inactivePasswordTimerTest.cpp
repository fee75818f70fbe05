#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>

#include "app/idleLockHost.h"
#include "app/inactivePasswordTimer.h"
#include "core/aHash.h"
#include "core/fakeTickClock.h"
#include "core/ui/uiTestApp.h"

namespace quillet {
namespace {

class countingLock : public idleLockHost {
 public:
  void doInactivePasswordTimerAction() override { ++locks; }
  int locks = 0;
};

class idleLockTest : public ::testing::Test {
 protected:
  void configure(bool onInactive, int32_t minutes) {
    identity.set("onInactive", onInactive);
    identity.set("passTime", minutes);
    timer.update(identity);
  }
  // The timer's looks every 10 s for `seconds`; gives the second of the first lock, or -1.
  int lockAfter(int seconds) {
    for (int t = 10; t <= seconds; t += 10) {
      clock.advanceSeconds(10);
      if (timer.isRunning()) timer.Event_Action();
      if (host.locks) return t;
    }
    return -1;
  }

  QApplication& app = uiTestApp();
  fakeTickClock clock;
  countingLock host;
  aHash identity;
  inactivePasswordTimer timer{host, clock};
};

TEST_F(idleLockTest, locksAfterTheWaitingTimeWithinOneLookAndThenStops) {
  EXPECT_FALSE(timer.isRunning());
  EXPECT_EQ(timer.periodMilliseconds(), 10000);
  configure(true, 5);
  EXPECT_TRUE(timer.isRunning());
  EXPECT_EQ(timer.timeToWait, 5 * 3600.0);
  const int at = lockAfter(600);
  EXPECT_GT(at, 300);
  EXPECT_LE(at, 310);
  EXPECT_EQ(host.locks, 1);
  EXPECT_FALSE(timer.isRunning());
}

TEST_F(idleLockTest, activityStartsTheCountAgain) {
  configure(true, 5);
  EXPECT_EQ(lockAfter(240), -1);
  timer.doReset();  // a menu command after 4 minutes
  const int at = lockAfter(600);
  EXPECT_GT(at, 300);
  EXPECT_LE(at, 310);
}

// Activity keeps the beat where it is; the right password starts it anew, so that a beat set by a
// click at the locked program does not lock again a moment after the unlock.
TEST_F(idleLockTest, aRestartGivesAWholePeriodBeforeTheNextLook) {
  // The beat is a coarse timer, which Qt may move by up to 5% of its 10 s period: the wait and
  // the bounds leave room for that either way.
  configure(true, 0);
  QTest::qWait(1500);
  timer.doReset();
  EXPECT_LE(timer.millisecondsToNextLook(), 9000);
  timer.restart();
  EXPECT_GE(timer.millisecondsToNextLook(), 9400);
  EXPECT_TRUE(timer.isRunning());
}

TEST_F(idleLockTest, zeroMinutesLocksAtTheFirstLook) {
  configure(true, 0);
  EXPECT_EQ(lockAfter(60), 10);
}

TEST_F(idleLockTest, offNeverRunsAndALaterUpdateSwitchesItOff) {
  configure(false, 5);
  EXPECT_FALSE(timer.isRunning());
  EXPECT_EQ(timer.timeSinceActive, 0);
  timer.doReset();
  EXPECT_FALSE(timer.isRunning());
  configure(true, 5);
  configure(false, 5);
  EXPECT_FALSE(timer.isRunning());
  EXPECT_EQ(lockAfter(900), -1);
}

TEST_F(idleLockTest, keyAndMouseUseInAnyWindowCountAsActivity) {
  configure(true, 5);
  QLineEdit field;
  const struct {
    const char* what;
    std::function<void()> send;
  } uses[] = {
      {"key",
       [&] {
         QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
         QApplication::sendEvent(&field, &key);
       }},
      {"click",
       [&] {
         QMouseEvent click(QEvent::MouseButtonPress, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton,
                           Qt::LeftButton, Qt::NoModifier);
         QApplication::sendEvent(&field, &click);
       }},
  };
  for (const auto& use : uses) {
    clock.advanceSeconds(240);
    use.send();
    EXPECT_EQ(timer.timeSinceActive, double(clock.now)) << use.what;
  }
  EXPECT_EQ(lockAfter(290), -1);
  EXPECT_GT(lockAfter(30), 0);
}

TEST_F(idleLockTest, afterTheLockTheNextActivityRestartsTheCount) {
  configure(true, 1);
  ASSERT_GT(lockAfter(120), 0);
  EXPECT_FALSE(timer.isRunning());
  timer.doReset();  // the main window's activation after the unlock
  EXPECT_TRUE(timer.isRunning());
  host.locks = 0;
  const int at = lockAfter(120);
  EXPECT_GT(at, 60);
  EXPECT_LE(at, 70);
}

}  // namespace
}  // namespace quillet
