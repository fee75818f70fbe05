/*
 * Checks against the real clock that a starter fires once, and that a second start takes over both
 * client and delay.
 */
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTest>

#include "core/starter.h"
#include "core/testApplication.h"

namespace quillet {
namespace {

class countingStarterClient : public starterClient {
 public:
  int calls = 0;
  void starterGo() override { ++calls; }
};

TEST(starter, firesOnceAfterItsDelay) {
  testApplication();
  starter s;
  countingStarterClient client;
  QElapsedTimer elapsed;
  elapsed.start();
  s.start(40, &client);
  EXPECT_TRUE(s.isActive());
  EXPECT_TRUE(QTest::qWaitFor([&] { return client.calls > 0; }, kOutcomeWaitMs));
  EXPECT_GE(elapsed.elapsed(), 35);  // coarse timers may fire up to 5% early
  // Waits for more than two further 40 ms periods, so a repeating timer would raise the count.
  QTest::qWait(100);
  EXPECT_EQ(client.calls, 1);
  EXPECT_FALSE(s.isActive());
}

TEST(starter, startingAgainReplacesClientAndDelayAndStillFiresOnce) {
  testApplication();
  starter s;
  countingStarterClient first, second;
  s.start(10000, &first);
  s.start(10, &second);
  EXPECT_TRUE(QTest::qWaitFor([&] { return second.calls > 0; }, kOutcomeWaitMs));
  // Several 10 ms periods pass here, enough for a repeated shot to show up in second.calls.
  QTest::qWait(50);
  EXPECT_EQ(first.calls, 0);
  EXPECT_EQ(second.calls, 1);
}

}  // namespace
}  // namespace quillet
