/*
 * Checks the link table and its hit test on plain numbers, then the pairing of presses and
 * releases, with no window or view.
 */
#include <gtest/gtest.h>

#include "mainwindow/transcriptLinks.h"

namespace quillet {
namespace {

TEST(transcriptLinks, boundaryTable) {
  transcriptLinks links;
  links.addLink(10, 5);  // characters 10 to 14
  links.addLink(15, 3);  // right after it: 15 to 17
  links.addLink(30, 1);
  EXPECT_EQ(links.table(), (QList<int32_t>{10, 16, 15, 19, 30, 32}));
  struct row {
    // `hit` is an index into the table, so the third link answers 4. Character 14 becomes position
    // 15, inside 10 and 16; character 15 becomes 16, which only 15 and 19 enclose.
    int32_t character, hit;
  } rows[] = {{-1, -1}, {0, -1},  {9, -1},  {10, 0}, {14, 0},  {15, 2},
              {17, 2},  {18, -1}, {29, -1}, {30, 4}, {31, -1}, {1000, -1}};
  for (const row& r : rows) EXPECT_EQ(links.hitTest(r.character), r.hit) << r.character;
  EXPECT_EQ(transcriptLinks().hitTest(0), -1);
}

TEST(transcriptLinks, aReleaseWithoutItsPressDoesNothing) {
  transcriptLinks links;
  links.addLink(0, 4);
  EXPECT_FALSE(links.mouseUp(1, 1));
  // A press that misses every link leaves no click waiting.
  EXPECT_FALSE(links.mouseDown(9, 1, 1));
  EXPECT_FALSE(links.mouseUp(1, 1));
  ASSERT_TRUE(links.mouseDown(2, 5, 5));
  const auto release = links.mouseUp(5, 5);
  ASSERT_TRUE(release);
  EXPECT_EQ(release->link.start, 0);
  EXPECT_EQ(release->link.length, 4);
  EXPECT_FALSE(links.mouseUp(5, 5));  // one release per press
}

}  // namespace
}  // namespace quillet
