/*
 * Checks the program's clock against a real sleep, and the tick conversions against fixed rows at
 * their rounding edges.
 */
#include <gtest/gtest.h>

#include <thread>

#include "core/tickClock.h"

namespace quillet {
namespace {

TEST(tickClock, sixtyPerSecondFromTheProgramStartNeverBackwards) {
  const tickClock& clock = tickClock::monotonic();
  const int64_t before = clock.ticks();
  EXPECT_GE(before, 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  const int64_t after = clock.ticks();
  EXPECT_GE(after - before, 5);  // 100 ms are 6 ticks, give or take the tick boundary
  // The upper bound is loose because a sleep may last longer than asked.
  EXPECT_LT(after - before, 60);
}

TEST(tickClock, conversionsRoundUpSoWaitsAreNeverShort) {
  struct row {
    int64_t milliseconds, ticks;
  };
  // 16 ms give (960 + 999) / 1000 = 1 tick, 17 ms give (1020 + 999) / 1000 = 2.
  const row toTicks[] = {{0, 0}, {1, 1}, {16, 1}, {17, 2}, {1000, 60}, {2000, 120}};
  for (const row& r : toTicks) EXPECT_EQ(tickClock::fromMilliseconds(r.milliseconds), r.ticks);
  // The milliseconds still come first in a row: 1 tick gives (1000 + 59) / 60 = 17.
  const row toMilliseconds[] = {{0, 0}, {17, 1}, {1000, 60}, {7200 * 1000 / 60, 7200}};
  for (const row& r : toMilliseconds) {
    EXPECT_EQ(tickClock::toMilliseconds(r.ticks), r.milliseconds);
  }
}

}  // namespace
}  // namespace quillet
