/*
 * Checks searching and replacing with small patterns, including groups, line ends, texts without a
 * match, and the different answers to an invalid pattern.
 */
#include <gtest/gtest.h>

#include "core/RegExStuff.h"
#include "core/exceptions.h"

namespace quillet {
namespace {

using namespace RegExStuff;

TEST(RegExStuff, searchLetsTheDotMatchLineEnds) {
  auto m = REsearch("xa\rb", "a.b");
  ASSERT_TRUE(m);
  EXPECT_EQ(m->captured(0), "a\rb");
  EXPECT_EQ(m->capturedStart(0), 1);
  EXPECT_TRUE(REsearch("a\nb", "a.b"));
  EXPECT_FALSE(REsearch("abc", "x"));
  EXPECT_FALSE(REsearch("abc", "a(b"));  // bad pattern: nothing, no throw
  auto groups = REsearch("10.0.0.1-5:3484:t=Office",
                         R"(([0-9]+\.[0-9]+\.[0-9]+\.)([0-9]+)-([0-9]*):([0-9]+):([tf])=(.*))");
  ASSERT_TRUE(groups);
  EXPECT_EQ(groups->captured(1), "10.0.0.");
  EXPECT_EQ(groups->captured(6), "Office");
}

TEST(RegExStuff, replaceTheFirstMatchWithGroups) {
  QString address = "192.168.10.42";
  // The greedy ".*" in the group runs to the last dot, so group 1 is the address without its last
  // number.
  REreplace(address, R"(^(.*\.).*$)", R"(\1)");
  EXPECT_EQ(address, "192.168.10.");

  QString text = "one two two";
  // The pattern has no group 2, so "\2" adds nothing, and the second "two" stays because only the
  // first match is replaced.
  REreplace(text, "t(w)o", R"([\1\2\\])");
  EXPECT_EQ(text, "one [w\\] two");
  REreplace(text, "zzz", "x");
  EXPECT_EQ(text, "one [w\\] two");
  EXPECT_THROW(REreplace(text, "(", "x"), RegExException);
}

}  // namespace
}  // namespace quillet
