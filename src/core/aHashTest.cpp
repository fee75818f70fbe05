/*
 * Checks aHash through its public calls: nil values and the empty key count as present, missing
 * keys read as nil, and an index out of range throws. A small subclass, upperStore, changes get
 * and nthKey to show which reads take the overrides and which go to theHash. The last test changes
 * a clone and then looks at the original, to tell separate pairs from shared records.
 */
#include <gtest/gtest.h>

#include "core/aHash.h"
#include "core/exceptions.h"
#include "core/testRecord.h"

namespace quillet {
namespace {

TEST(aHash, nilValuesAndTheEmptyKeyArePresent) {
  aHash h;
  h.set("k", variant());
  h.set("", "empty key");
  EXPECT_TRUE(h.defined("k"));
  EXPECT_TRUE(h.get("k").isNil());
  EXPECT_EQ(h.len(), 2);
  EXPECT_EQ(h.get(""), variant("empty key"));
  h.delete_("k");
  EXPECT_FALSE(h.defined("k"));
  EXPECT_EQ(h.len(), 1);
}

TEST(aHash, missingKeysReadNilAndDeleteQuietly) {
  aHash h;
  h.set("a", 1);
  EXPECT_TRUE(h.get("never").isNil());
  h.delete_("never");
  EXPECT_EQ(h.len(), 1);
  EXPECT_FALSE(h.defined("never"));
}

TEST(aHash, indexedAccessAndItsBounds) {
  aHash h;
  h.set("One", 1);
  h.set("two", 2);
  QStringList keys{"x", "y"};
  h.keysAsStringList(keys);
  EXPECT_EQ(keys, (QStringList{"x", "y", "One", "two"}));
  EXPECT_EQ(h.nthValue(1), variant(2));
  QString key;
  variant value;
  h.nthPair(0, key, value);
  EXPECT_EQ(key, "One");
  EXPECT_EQ(value, variant(1));
  EXPECT_THROW(h.nthKey(2), OutOfBoundsException);
  // nthValue asks nthKey first, so a bad index throws there, before any lookup by key.
  EXPECT_THROW(h.nthValue(-1), OutOfBoundsException);
  EXPECT_THROW(h.nthPair(2, key, value), OutOfBoundsException);
  h.clear();
  EXPECT_EQ(h.len(), 0);
}

// A store whose pairs are elsewhere: the generic walks must use its overrides.
class upperStore : public aHash {
 public:
  variant get(const QString& key) override { return aHash::get(key).toString().toUpper(); }
  QString nthKey(int32_t index) override { return aHash::nthKey(index) + "!"; }
  void init() override {
    aHash::init();
    ++inits;
  }
  int inits = 0;
};

TEST(aHash, walksGoThroughOverridesButNthPairReadsTheDictionary) {
  upperStore s;
  s.set("a", "x");
  // This key is the first one as nthKey spells it, so that nthValue(0) finds a pair: index 0 gives
  // "a!", whose value "y" reads back as "Y".
  s.set("a!", "y");
  QStringList keys;
  s.keysAsStringList(keys);
  EXPECT_EQ(keys, (QStringList{"a!", "a!!"}));
  EXPECT_EQ(s.nthValue(0), variant("Y"));  // get("a!")
  QString key;
  variant value;
  s.nthPair(0, key, value);
  EXPECT_EQ(key, "a");
  EXPECT_EQ(value, variant("x"));
  s.init();
  EXPECT_EQ(s.inits, 1);
  EXPECT_EQ(s.len(), 0);
}

TEST(aHash, cloneIsAPlainCopyThatSharesRecords) {
  // A type of its own, so that the typeid check below can tell a plain aHash from a copy of the
  // original's class.
  struct store : aHash {};
  store original;
  auto record = std::make_shared<testRecord>();
  record->text = "before";
  original.set("r", record);
  original.set("n", 1);
  std::unique_ptr<aHash> copy = original.clone();
  EXPECT_EQ(typeid(*copy), typeid(aHash));
  copy->set("n", 2);
  copy->set("new", true);
  EXPECT_EQ(original.get("n"), variant(1));
  EXPECT_FALSE(original.defined("new"));
  copy->get("r").as<testRecord>()->text = "after";
  EXPECT_EQ(original.get("r").as<testRecord>()->text, "after");
}

}  // namespace
}  // namespace quillet
