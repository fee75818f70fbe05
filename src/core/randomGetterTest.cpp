/*
 * Checks that results stay within the bounds, and that equal, swapped and extreme bounds work.
 */
#include <gtest/gtest.h>

#include <set>

#include "core/randomGetter.h"

namespace quillet {
namespace {

TEST(randomGetter, staysWithinBothBoundsAndReachesThem) {
  randomGetter random;
  std::set<int32_t> seen;
  // With 2000 draws from four values, missing one by chance is practically impossible.
  for (int i = 0; i < 2000; ++i) {
    const int32_t n = random.getRandom(3, 0);
    ASSERT_GE(n, 0);
    ASSERT_LE(n, 3);
    seen.insert(n);
  }
  EXPECT_EQ(seen.size(), 4u);
  for (int i = 0; i < 100; ++i) {
    const int32_t n = random.getRandom(1000, 0);
    ASSERT_GE(n, 0);
    ASSERT_LE(n, 1000);
  }
  EXPECT_EQ(random.getRandom(7, 7), 7);
  const int32_t swapped = random.getRandom(-5, 5);
  EXPECT_TRUE(swapped >= -5 && swapped <= 5);
  const int32_t wide = random.getRandom(INT32_MAX, INT32_MIN);  // no overflow at the ends
  (void)wide;
}

}  // namespace
}  // namespace quillet
