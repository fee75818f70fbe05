#include <gtest/gtest.h>

#include "core/ui/screenUtilities.h"
#include "core/ui/uiTestApp.h"

namespace quillet::screenUtilities {
namespace {

// Two overlapping screens: the second starts inside the first, so order decides the depth.
const QList<screenInfo> kScreens = {{0, 0, 1024, 768, 24}, {1000, 700, 800, 600, 32}};

TEST(screenUtilities, EdgesCountForPresenceButOnlyTopLeftForDepth) {
  struct Case {
    int32_t top, left;
    bool inSome;
    int32_t depth;
  };
  const Case cases[] = {
      {0, 0, true, 24},        // top-left corner of the first
      {768, 1010, true, 32},   // bottom edge of the first, inside the second
      {768, 10, true, 0},      // bottom edge of the first only
      {10, 1024, true, 0},     // right edge of the first only
      {720, 1010, true, 24},   // both hold it: the first in order wins
      {1300, 1800, true, 0},   // bottom-right corner of the second
      {-1, 0, false, 0},       // above everything
      {2000, 2000, false, 0},  // far off
      {INT32_MAX, INT32_MAX, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.top << "," << c.left);
    EXPECT_EQ(RectInSomeScreen(kScreens, c.top, c.left), c.inSome);
    EXPECT_EQ(RectScreenDepth(kScreens, c.top, c.left), c.depth);
  }
  EXPECT_FALSE(RectInSomeScreen({}, 0, 0));
}

TEST(screenUtilities, AsksTheRunningApplicationsScreens) {
  uiTestApp();
  const QList<screenInfo> screens = currentScreens();
  ASSERT_FALSE(screens.isEmpty());
  const screenInfo& s = screens.first();
  EXPECT_TRUE(RectInSomeScreen(s.top, s.left, 100, 100));
  EXPECT_EQ(RectScreenDepth(s.top, s.left, 0, 0), s.depth);
  EXPECT_FALSE(RectInSomeScreen(s.top - 100000, s.left, 10, 10));
}

}  // namespace
}  // namespace quillet::screenUtilities
