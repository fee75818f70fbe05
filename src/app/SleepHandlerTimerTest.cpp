/*
 * Runs the sleep detector on a clock the test moves by hand, calling its look and its delayed
 * restart directly instead of waiting for timers. A fake host lists the calls it gets, so their
 * order can be checked.
 */
#include <gtest/gtest.h>

#include "app/SleepHandlerTimer.h"
#include "app/sleepHost.h"
#include "core/testApplication.h"
#include "core/testLog.h"
#include "transport/XJstuff.h"

namespace quillet {
namespace {

class recordingHost : public sleepHost {
 public:
  void serverClose() override { calls << "close"; }
  void serverStartListening() override { calls << "listen"; }
  void setStartBonjourAfterScan(bool on) override { calls << (on ? "bonjourAfterScan" : "-"); }
  void scanNetwork() override { calls << "scan"; }
  QStringList calls;
};

class sleepTest : public ::testing::Test {
 protected:
  sleepTest() {
    testApplication();
    XJstuff::XJNinitializeNetworking(&log.log);
  }
  // One look of the detector `seconds` after the previous one.
  void lookAfter(double seconds) {
    wall += seconds;
    detector.Event_Action();
  }

  // Level 6 is the one at which wakeFromSleep() logs.
  testLog log{6};
  recordingHost host;
  double wall = 3'000'000'000.0;
  // Declared after the host and the clock value because its constructor reads the clock at once.
  SleepHandlerTimer detector{host, [this] { return wall; }};
};

TEST_F(sleepTest, aGapOfMoreThanThreeMinutesIsAWake) {
  EXPECT_EQ(detector.periodMilliseconds(), 60000);
  EXPECT_EQ(detector.lastTime, wall);  // the first look compares with the making
  EXPECT_FALSE(detector.restartPending());
  // The limit itself is no wake: 180 is not more than 180, but 180.5 is.
  const struct {
    double gap;
    bool wake;
  } cases[] = {{60, false}, {180, false}, {180.5, true}, {181, true}, {-3600, false}};
  for (const auto& c : cases) {
    host.calls.clear();
    lookAfter(c.gap);
    EXPECT_EQ(host.calls, c.wake ? QStringList{"close"} : QStringList{}) << c.gap;
    if (c.wake) {
      EXPECT_TRUE(detector.restartPending()) << c.gap;
    }
    EXPECT_EQ(detector.lastTime, wall) << c.gap;
  }
}

// The last two looks lie 230 seconds after the clock was set back, yet each gap, 170 and 60, stays
// below the limit.
TEST_F(sleepTest, clockSetBackMeasuresFromTheEarlierTime) {
  lookAfter(-600);
  lookAfter(170);
  lookAfter(60);
  EXPECT_TRUE(host.calls.isEmpty());
}

TEST_F(sleepTest, wakeLogsOnceClosesThenRestartsListeningScanningAndDiscovery) {
  lookAfter(4 * 3600);
  EXPECT_EQ(log.lines(), QStringList{"SleepHandlerTimer\twaking from sleep"});
  EXPECT_EQ(host.calls, QStringList{"close"});
  ASSERT_TRUE(detector.restartPending());
  detector.starterGo();  // what the one-shot does 10 s later
  EXPECT_EQ(host.calls, (QStringList{"close", "listen", "bonjourAfterScan", "scan"}));
}

}  // namespace
}  // namespace quillet
