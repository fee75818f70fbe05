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

// A 1024 x 800 screen with a 24-pixel panel at the top; frames of 1, 20, 1, 4 as openbox draws.
TEST(screenUtilities, PlaceInsideKeepsTheWholeFrameInTheRoom) {
  const QRect room(0, 24, 1024, 776);
  const QMargins frame(1, 20, 1, 4);
  struct Case {
    const char* name;
    QRect content;
    QSize minimum;
    QRect placed;
  };
  const Case cases[] = {
      {"inside stays", {100, 100, 400, 300}, {0, 0}, {100, 100, 400, 300}},
      {"the frame's own edges fit exactly", {1, 44, 1022, 752}, {0, 0}, {1, 44, 1022, 752}},
      {"past the bottom moves up", {300, 489, 513, 326}, {0, 0}, {300, 470, 513, 326}},
      {"title bar above the room moves down", {50, 30, 600, 400}, {0, 0}, {50, 44, 600, 400}},
      {"above the screen altogether", {50, -500, 600, 400}, {0, 0}, {50, 44, 600, 400}},
      {"past the right moves left", {900, 100, 400, 300}, {0, 0}, {623, 100, 400, 300}},
      {"past the left moves right", {-200, 100, 400, 300}, {0, 0}, {1, 100, 400, 300}},
      {"far off on another screen's place", {3000, 2000, 400, 300}, {0, 0}, {623, 496, 400, 300}},
      {"too tall shrinks to the room", {100, 100, 400, 900}, {0, 0}, {100, 44, 400, 752}},
      {"too wide shrinks to the room", {-50, 100, 1500, 300}, {0, 0}, {1, 100, 1022, 300}},
      {"not below its minimum: title bar and left edge stay",
       {100, 100, 1200, 900},
       {1100, 850},
       {1, 44, 1100, 850}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QRect placed = placeInside(c.content, frame, c.minimum, room);
    EXPECT_EQ(placed, c.placed) << placed.x() << "," << placed.y() << " " << placed.width() << "x"
                                << placed.height();
  }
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
