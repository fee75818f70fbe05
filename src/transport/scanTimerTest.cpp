#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QTest>

#include "core/aHash.h"
#include "core/preferences.h"
#include "core/testApplication.h"
#include "transport/scanStarter.h"
#include "transport/scanTimer.h"

namespace quillet {
namespace {

class countingRequester : public scanRequester {
 public:
  void scanNetwork() override { ++scans; }
  int scans = 0;
};

class scanTimerTest : public ::testing::Test {
 protected:
  scanTimerTest() { testApplication(); }

  // The application's start-up: the timer, then the three keys handed over in order.
  std::unique_ptr<scanTimer> startUp(bool on, double length, int32_t unit) {
    store.set_("scheduleScan", on);
    store.set_("scheduleScanTimelength", length);
    store.set_("scheduleScanTimeUnit", unit);
    auto made = std::make_unique<scanTimer>(requester, &store, [this] { return clock; });
    for (const char* key : {"scheduleScan", "scheduleScanTimelength", "scheduleScanTimeUnit"})
      store.notifyClients(key);
    return made;
  }
  // Runs the once-a-minute test for `minutes` minutes; gives the minutes at which it asked.
  QList<int> tick(scanTimer& timer, int minutes) {
    QList<int> asked;
    for (int i = 1; i <= minutes; ++i) {
      clock += 60;
      const int before = requester.scans;
      timer.Event_Action();
      if (requester.scans != before) asked << i;
    }
    return asked;
  }

  QTemporaryDir folder;
  preferences store{folder.path(), nullptr, "networking", "prefs", ""};
  countingRequester requester;
  double clock = 3900000000;
};

TEST_F(scanTimerTest, TheFirstScanComesOnceAfterItsDelay) {
  scanStarter first(requester, 20);
  EXPECT_TRUE(first.isWaiting());
  EXPECT_EQ(requester.scans, 0);
  ASSERT_TRUE(QTest::qWaitFor([&] { return requester.scans == 1; }, kOutcomeWaitMs));
  QTest::qWait(60);
  EXPECT_EQ(requester.scans, 1);
}

TEST_F(scanTimerTest, OffAtStartUpNeverScans) {
  auto timer = startUp(false, 2, 0);
  int32_t length = 0, unit = 0;
  EXPECT_FALSE(timer->getValues(length, unit));
  EXPECT_FALSE(timer->isOn());
}

TEST_F(scanTimerTest, TwoMinutesScansEveryThirdTick) {
  auto timer = startUp(true, 2, 0);
  EXPECT_TRUE(timer->isOn());
  int32_t length = 0, unit = 9;
  EXPECT_TRUE(timer->getValues(length, unit));
  EXPECT_EQ(length, 2);
  EXPECT_EQ(unit, 0);
  EXPECT_EQ(tick(*timer, 10), (QList<int>{1, 4, 7, 10}));
}

TEST_F(scanTimerTest, OneHourScansAboutSixtyOneMinutesApart) {
  auto timer = startUp(true, 1, 1);
  EXPECT_EQ(tick(*timer, 130), (QList<int>{1, 62, 123}));
}

TEST_F(scanTimerTest, SwitchingOffAndOnAgain) {
  auto timer = startUp(true, 2, 0);
  EXPECT_EQ(tick(*timer, 1), QList<int>{1});
  store.set("scheduleScan", false);
  int32_t length = 0, unit = 0;
  EXPECT_FALSE(timer->getValues(length, unit));
  EXPECT_EQ(length, 1000);
  EXPECT_EQ(unit, -1);
  EXPECT_EQ(store.get("scheduleScanTimeUnit").toInt(), 0);  // the setting itself stays

  // The window stores the switch with the schedule.
  store.set("scheduleScan", true);
  store.set("scheduleScanTimelength", 5.0);
  store.set("scheduleScanTimeUnit", int32_t(0));
  EXPECT_TRUE(timer->getValues(length, unit));
  EXPECT_EQ(length, 5);
  EXPECT_EQ(unit, 0);
  // Measured from the last scheduled scan of this run, and strictly more than the interval.
  EXPECT_EQ(tick(*timer, 7), QList<int>{6});
}

TEST_F(scanTimerTest, SchedulesThatAreNeverOrAlwaysDue) {
  struct Case {
    double length;
    int32_t unit;
    int scans;  // in 10 minutes
  } cases[] = {
      {1, 3, 0},      // weeks: not a unit
      {0, 0, 10},     // every tick
      {30000, 2, 1},  // 82 years: the first tick only, not wrapped round to every tick
      {-5, 1, 10},    // negative: always past
  };
  for (const Case& c : cases) {
    requester.scans = 0;
    auto timer = startUp(true, c.length, c.unit);
    tick(*timer, 10);
    EXPECT_EQ(requester.scans, c.scans) << c.length << " " << c.unit;
  }
}

}  // namespace
}  // namespace quillet
