#include <gtest/gtest.h>

#include <QElapsedTimer>

#include "core/boundedPattern.h"

namespace quillet {
namespace {

TEST(boundedPattern, findsFromAnOffsetAsIfTheTextStartedThere) {
  boundedPattern word(R"(\bab)");
  auto m = word.find("xab ab", 1);  // "\b" holds at the offset, as at a text's start
  ASSERT_TRUE(m);
  EXPECT_EQ(m->start, 0);
  EXPECT_EQ(m->length, 2);
  EXPECT_FALSE(word.find("xab", 4));
  EXPECT_FALSE(boundedPattern("AB").find("ab"));
  EXPECT_TRUE(boundedPattern("AB", true).find("ab"));
}

TEST(boundedPattern, invalidPatternsNeverMatch) {
  for (const char* bad : {"a)(b", "(", "a\\", "[z-a]"}) {
    boundedPattern p(bad);
    EXPECT_FALSE(p.isValid()) << bad;
    EXPECT_FALSE(p.find("a)(b")) << bad;
  }
}

TEST(boundedPattern, runawaySearchesStopAndFindNothing) {
  // Catastrophic backtracking at one start position: PCRE2's own limits.
  EXPECT_FALSE(boundedPattern("(a+)+$").find(QString(40, u'a') + u'!'));
  // Quadratic over start positions: each "a-" starts a scan to the far "@".
  QString text;
  while (text.size() < 400'000) text += "a-";
  text += "@b.1";
  boundedPattern mail(R"(\b[A-Za-z0-9][\w-]*@[A-Za-z0-9]+[\.\w-]*\.[A-Za-z]{2,})");
  QElapsedTimer timer;
  timer.start();
  EXPECT_FALSE(mail.find(text));
  EXPECT_LT(timer.elapsed(), boundedPattern::kTimeBudgetMs * 8);
  // Lone surrogates from outside do not upset the search.
  EXPECT_TRUE(boundedPattern("b").find(QString(QChar(0xD800)) + u'b'));
}

}  // namespace
}  // namespace quillet
