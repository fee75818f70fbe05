/*
 * Checks the string-list functions on small literal lists, often by joining a result back to text
 * so that order, spelling and empty pieces show in one comparison.
 */
#include <gtest/gtest.h>

#include "core/listUtilities.h"

namespace quillet {
namespace {

using namespace listUtilities;

list of(std::initializer_list<variant> items) {
  list l;
  for (const variant& v : items) l.append(v);
  return l;
}

TEST(listUtilities, splitAndJoin) {
  const struct {
    const char *text, *separator, *joined;
  } cases[] = {
      {"a,,b", ",", "a||b"},
      {",a", ",", "|a"},
      {"a,", ",", "a"},
      {",", ",", ""},
      {"", ",", ""},
      {"a\rb\r\nc\n", "\r\n", "a\rb|c\n"},
      {"xANDyandz", "and", "x|y|z"},  // separators are found without regard to case
  };
  for (const auto& c : cases) EXPECT_EQ(joinList(splitList(c.text, c.separator), "|"), c.joined);
  // One empty piece and no pieces both join to "", so only the lengths tell "," from "".
  EXPECT_EQ(splitList(",", ",").len(), 1);
  EXPECT_EQ(splitList("", ",").len(), 0);
  EXPECT_EQ(joinList(of({"a"}), ","), "a");
  EXPECT_EQ(joinList(of({"a", 2, true}), ", "), "a, 2, True");
  EXPECT_EQ(joinList(nullptr, ","), "");
}

TEST(listUtilities, findingAndRemovingTexts) {
  // The number 5 matches by its text form.
  EXPECT_EQ(findInStringList("5", of({4, 5})), 1);
  EXPECT_EQ(findInStringList("ANN", of({"bob", "ann"})), 1);
  EXPECT_EQ(findInStringList("x", of({})), -1);
  EXPECT_TRUE(inStringList("Bob", of({"bob"})));
  list l = of({"x", "y", "X"});
  EXPECT_TRUE(removeFromStringList("x", l));
  // Both "x" and "X" match, yet only the first goes.
  EXPECT_EQ(joinList(l, ","), "y,X");
  EXPECT_FALSE(removeFromStringList("z", l));
}

TEST(listUtilities, duplicatesAndSimilarity) {
  list l = of({"b", "a", "B", 3, "c", "A", "3"});
  stringListRemoveDuplicates(l);
  EXPECT_EQ(joinList(l, ","), "b,a,3,c");
  // This element began as the number 3 and would join to the same text either way, so its type is
  // checked.
  EXPECT_TRUE(l.get(2).isString());

  EXPECT_TRUE(listsSimilar(of({"x", "x"}), of({"x", "y"})));
  // The lists of the line before, swapped: now y has no match.
  EXPECT_FALSE(listsSimilar(of({"x", "y"}), of({"x", "x"})));
  EXPECT_FALSE(listsSimilar(of({"x"}), of({"x", "y"})));
  EXPECT_TRUE(listsSimilar(of({"Ann", "bob"}), of({"BOB", "ann"})));
  EXPECT_TRUE(listsSimilar(of({}), of({})));
}

}  // namespace
}  // namespace quillet
