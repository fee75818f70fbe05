#include <gtest/gtest.h>

#include <QStringList>

#include "transport/formerOwnNames.h"

namespace quillet {
namespace {

constexpr double t0 = 3'900'000'000;  // a total-seconds date in 2027
constexpr double kept = formerOwnNames::keptSeconds;

// Bob became Robert at t0: whose name seals the answer to mail for which recipients, when.
TEST(formerOwnNamesTest, MailForANameLeftLatelyIsAnsweredUnderThatName) {
  formerOwnNames former;
  former.left("Bob", "Robert", t0);
  struct testCase {
    const char* recipients;
    double at;
    const char* seal;
  } cases[] = {
      {"Bob", t0, "Bob"},
      {"bob", t0 + 60, "Bob"},  // letter case aside
      {"Ann;Bob;Cy", t0 + 60, "Bob"},
      {"Bob", t0 + kept, "Bob"},  // three days and an hour: still
      {"Bob", t0 + kept + 1, "Robert"},
      {"Robert", t0 + 60, "Robert"},
      {"Bob;robert", t0 + 60, "Robert"},  // our present name wins
      {"Ann", t0 + 60, "Robert"},         // not for any of our names
      {"", t0 + 60, "Robert"},
      {"Bobby;Bo", t0 + 60, "Robert"},  // whole names only
  };
  for (const testCase& c : cases) {
    SCOPED_TRACE(c.recipients);
    EXPECT_EQ(former.meant(c.recipients, "Robert", c.at), c.seal);
  }
}

// The newest former name first; a name taken again is not former; old names go; the number of
// names is bounded; the stored text reads back the same, and what does not parse is passed over.
TEST(formerOwnNamesTest, KeepsTheNewestNamesLeftLatelyAndReadsBackWhatItWrote) {
  formerOwnNames former;
  former.left("Ann", "Bea", t0);
  former.left("Bea", "Cy", t0 + 10);
  EXPECT_EQ(former.meant("Ann;Bea", "Cy", t0 + 20), "Bea");
  EXPECT_EQ(former.meant("Ann", "Cy", t0 + 20), "Ann");
  former.left("Cy", "Ann", t0 + 20);  // back to the first name
  EXPECT_EQ(former.text(), QString("Cy/%1;Bea/%2").arg(qint64(t0 + 20)).arg(qint64(t0 + 10)));

  former.left("Ann", "Dee", t0 + kept + 15);  // Bea was left more than the kept time before
  EXPECT_EQ(former.text(),
            QString("Ann/%1;Cy/%2").arg(qint64(t0 + kept + 15)).arg(qint64(t0 + 20)));

  formerOwnNames many;
  for (int i = 0; i < 40; ++i)
    many.left(QString("User %1").arg(i), QString("User %1").arg(i + 1), t0 + i);
  const QStringList items = many.text().split(';');
  ASSERT_EQ(items.size(), qsizetype(formerOwnNames::maxNames));
  EXPECT_TRUE(items.first().startsWith("User 39/"));
  EXPECT_EQ(formerOwnNames::fromText(many.text()).text(), many.text());

  const formerOwnNames read =
      formerOwnNames::fromText("Ok/12;bad/name/1;Nox;Also/abc; Blank/3;;Fine/5");
  EXPECT_EQ(read.text(), "Ok/12;Fine/5");
  EXPECT_TRUE(formerOwnNames::fromText("").empty());
}

}  // namespace
}  // namespace quillet
