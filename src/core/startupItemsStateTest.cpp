/*
 * Checks the stored form of the two flags and how reading copes with text that is cut short or of
 * the wrong kind.
 */
#include <gtest/gtest.h>

#include "core/startupItemsState.h"

namespace quillet {
namespace {

TEST(startupItemsState, WritesAndReadsTwoFlags) {
  EXPECT_EQ(startupItemsState(true, false).serialize(), "bt\r\nbf\r\n");
  EXPECT_EQ(startupItemsState(false, true).serialize(), "bf\r\nbt\r\n");
  EXPECT_EQ(startupItemsState().type(), "stus");

  startupItemsState read;
  EXPECT_TRUE(read.unserialize("bt\r\nbf\r\n"));
  EXPECT_EQ(read, startupItemsState(true, false));
}

TEST(startupItemsState, DamagedTextLeavesFlagsOff) {
  // In the last case the number line is used up as a false launch, so the flag after it still
  // lands in inBackground.
  struct Case {
    const char* text;
    startupItemsState expected;
  } const cases[] = {
      {"", {false, false}},
      {"bt", {false, false}},           // no CR LF: no line at all
      {"bt\r\n", {true, false}},        // cut short
      {"i1\r\nbt\r\n", {false, true}},  // a number where a flag belongs
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Both flags begin true, so a false result proves that unserialize overwrote them.
    startupItemsState read(true, true);
    EXPECT_TRUE(read.unserialize(c.text));
    EXPECT_EQ(read, c.expected);
  }
}

}  // namespace
}  // namespace quillet
