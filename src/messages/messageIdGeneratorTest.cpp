/*
 * Checks the generator against a clock set by hand, which makes the expected ids exact. Calls on
 * one generator build on each other through its last id, so reordering them changes what later
 * lines must expect.
 */
#include <gtest/gtest.h>

#include <QSet>

#include "messages/XJmessage.h"
#include "messages/messageIdGenerator.h"

namespace quillet {
namespace {

TEST(messageIdGenerator, idsFollowTheClockButNeverRepeatOrCollide) {
  messageIdGenerator ids;
  int64_t now = 1700000000000;
  ids.currentMSecs = [&] { return now; };
  EXPECT_EQ(ids.next(), "1700000000000");
  EXPECT_EQ(ids.next(), "1700000000001");  // same millisecond: one above the last
  now = 1700000000500;
  EXPECT_EQ(ids.next(), "1700000000500");
  // The last id plus one now exceeds the clock, so it wins the max.
  now = 1600000000000;  // the clock went back
  EXPECT_EQ(ids.next(), "1700000000501");

  QSet<QString> taken{"1700000000502", "1700000000503"};
  // Starts at ...502, one above the last id, and steps past both taken ones.
  EXPECT_EQ(ids.next([&](const QString& id) { return taken.contains(id); }), "1700000000504");
}

TEST(messageIdGenerator, peerIdsMustBeOneToTwentyDigits) {
  for (const char* good : {"1", "0042", "12345678901234567890"})
    EXPECT_TRUE(messageIdGenerator::isValidId(good)) << good;
  // The last entry is a digit outside ASCII, which a Unicode-aware digit test would accept.
  for (const char* bad :
       {"", "123456789012345678901", "12a", "-1", "1.5", "../x", " 1", "\xD9\xA1"})
    EXPECT_FALSE(messageIdGenerator::isValidId(QString::fromUtf8(bad))) << bad;
}

TEST(messageIdGenerator, unusableIdsAreReplacedAndKeptUnderIdorig) {
  messageIdGenerator ids;
  ids.currentMSecs = [] { return int64_t{5000}; };
  struct testCase {
    variant id;
    // "77" is well formed but reported as in use below, so it is replaced like a malformed id.
    bool replaced;
  } cases[] = {{variant("42"), false},
               {variant("../../etc"), true},
               {variant(), true},
               {variant("77"), true}};
  for (const auto& c : cases) {
    XJmessage m;
    if (!c.id.isNil()) m.set("id", c.id);
    // With the clock at 5000 and that id taken, the three replacements come out as 5001, 5002 and
    // 5003.
    const bool changed =
        ids.ensureUsableId(m, [](const QString& id) { return id == "77" || id == "5000"; });
    EXPECT_EQ(changed, c.replaced) << c.id.toString().toStdString();
    EXPECT_TRUE(messageIdGenerator::isValidId(m.get("id").toString()));
    EXPECT_NE(m.get("id"), variant("5000"));  // in use
    // The nil case is replaced too, but has no old id to keep.
    EXPECT_EQ(m.defined("idorig"), c.replaced && !c.id.isNil());
    if (m.defined("idorig")) {
      EXPECT_EQ(m.get("idorig"), c.id);
    }
  }
}

}  // namespace
}  // namespace quillet
