#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "core/betaStuff.h"
#include "core/storedHash.h"
#include "core/testFiles.h"
#include "core/testRecord.h"

namespace quillet {
namespace {

class storedHashTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(temp.isValid());
    store = std::make_shared<fHash>(temp.filePath(QStringLiteral("envelopes")));
  }
  QString file(const QString& name) const {
    return temp.filePath(QStringLiteral("envelopes/") + name);
  }
  static QStringList keysOf(hash& h) {
    QStringList keys;
    h.keysAsStringList(keys);
    return keys;
  }

  QTemporaryDir temp;
  std::shared_ptr<fHash> store;
};

TEST_F(storedHashTest, writesGoThroughAndReadsAreServedFromTheCache) {
  storedHash cache(store);
  cache.set("e1", QStringLiteral("one"));
  EXPECT_TRUE(QFile::exists(file("e1")));
  EXPECT_EQ(store->get("E1"), variant(QStringLiteral("one")));

  // A value once cached is answered from memory, even when the store changes behind it.
  store->set("e1", QStringLiteral("changed"));
  EXPECT_EQ(cache.get("e1"), variant(QStringLiteral("one")));
  cache.deleteCache("e1");
  EXPECT_EQ(cache.get("e1"), variant(QStringLiteral("changed")));

  // A miss is cached too, yet the keys stay the store's: no phantom key appears.
  EXPECT_TRUE(cache.get("e2").isNil());
  store->set("e2", QStringLiteral("late"));
  EXPECT_TRUE(cache.get("e2").isNil());
  EXPECT_TRUE(cache.defined("e2"));
  cache.clearCache();
  EXPECT_EQ(cache.get("e2"), variant(QStringLiteral("late")));

  EXPECT_TRUE(cache.get("e3").isNil());
  EXPECT_FALSE(cache.defined("e3"));
  EXPECT_EQ(cache.len(), 2);
  EXPECT_EQ(keysOf(cache), QStringList({"e1", "e2"}));
  EXPECT_EQ(cache.nthValue(1), variant(QStringLiteral("late")));

  cache.delete_("E1");
  EXPECT_FALSE(QFile::exists(file("e1")));
  EXPECT_TRUE(cache.get("e1").isNil());
  EXPECT_EQ(keysOf(cache), QStringList({"e2"}));
}

TEST_F(storedHashTest, keysComeFromTheStoreWhateverTheCacheHolds) {
  store->set("a", int32_t(1));
  store->set("b", int32_t(2));
  storedHash cache(store);
  // As many cached keys as stored ones, but not the same keys: the walk must list the stored.
  EXPECT_TRUE(cache.get("missing").isNil());
  EXPECT_EQ(cache.get("b"), variant(int32_t(2)));
  EXPECT_EQ(keysOf(cache), QStringList({"a", "b"}));
  QString key;
  variant value;
  cache.nthPair(0, key, value);
  EXPECT_EQ(key, QStringLiteral("a"));
  EXPECT_EQ(value, variant(int32_t(1)));

  // A fresh cache over a reopened store sees what was written before.
  storedHash again(std::make_shared<fHash>(store->rootPath()));
  EXPECT_EQ(keysOf(again), QStringList({"a", "b"}));
  EXPECT_EQ(again.get("A"), variant(int32_t(1)));
}

TEST_F(storedHashTest, aRefusedWriteLeavesNoValueInTheCache) {
  storedHash cache(store);
  cache.set("k", QStringLiteral("old"));
  EXPECT_FALSE(cache.trySet("../k", QStringLiteral("x")).isEmpty());
  EXPECT_TRUE(cache.get("../k").isNil());
  EXPECT_EQ(cache.len(), 1);

  {
    // As on a full disk: the write fails and the cache does not pretend.
    testFiles::fileSizeLimit limit(3);
    EXPECT_FALSE(cache.trySet("k", QStringLiteral("new")).isEmpty());
  }
  EXPECT_EQ(cache.get("k"), variant(QStringLiteral("old")));
}

TEST_F(storedHashTest, aReadThatFailsIsToldApartAndNotCached) {
  // A folder in place of the record's file: the read fails, and is no absent key.
  ASSERT_TRUE(QDir().mkpath(file("e1/inner")));
  storedHash cache(std::make_shared<fHash>(store->rootPath()));
  variant value;
  EXPECT_FALSE(cache.tryGet("e1", value));
  EXPECT_TRUE(value.isNil());
  EXPECT_TRUE(cache.tryGet("e2", value));
  EXPECT_TRUE(value.isNil());
  // Once the file reads, the cache gives what it holds: the failure was not kept.
  ASSERT_TRUE(QDir(file("e1")).removeRecursively());
  ASSERT_TRUE(testFiles::writeFile(file("e1"), "sback\r\n"));
  EXPECT_TRUE(cache.tryGet("e1", value));
  EXPECT_EQ(value, variant(QStringLiteral("back")));
}

TEST_F(storedHashTest, aRecordWhoseTextCannotBeMadeLeavesTheStoredOne) {
  testRecordFactory factory;
  storedHash cache(store);
  auto good = std::make_shared<testRecord>();
  good->text = QStringLiteral("first");
  ASSERT_EQ(cache.trySet("r", variant(good)), QString());
  auto broken = std::make_shared<testRecord>();
  broken->failText = true;
  EXPECT_FALSE(cache.trySet("r", variant(broken)).isEmpty());
  auto back = cache.get("r").as<testRecord>();
  ASSERT_TRUE(back);
  EXPECT_EQ(back->text, QStringLiteral("first"));
  EXPECT_FALSE(back->failText);
}

TEST_F(storedHashTest, clearEmptiesBothAndSetStoreStartsAnEmptyCache) {
  storedHash cache(store);
  cache.set("x", int32_t(1));
  cache.set("y", int32_t(2));
  auto other = std::make_shared<fHash>(temp.filePath(QStringLiteral("other")));
  other->set("x", int32_t(9));
  cache.setStore(other);
  EXPECT_EQ(cache.get("x"), variant(int32_t(9)));
  EXPECT_EQ(cache.len(), 1);
  cache.setStore(store);
  EXPECT_EQ(cache.get("x"), variant(int32_t(1)));
  cache.clear();
  EXPECT_EQ(cache.len(), 0);
  EXPECT_TRUE(cache.get("x").isNil());
  EXPECT_TRUE(
      QDir(store->rootPath()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
  // The clone is a plain in-memory copy, read through the cache.
  cache.set("z", int32_t(3));
  auto copy = cache.clone();
  copy->set("z", int32_t(4));
  EXPECT_EQ(cache.get("z"), variant(int32_t(3)));
  EXPECT_EQ(copy->len(), 1);
}

TEST_F(storedHashTest, withoutAStoreEveryOperationIsReported) {
  QStringList reports;
  betaStuff::hooks().showMessage = [&](const QString& text) { reports << text; };
  betaStuff::hooks().quit = [] {};
  storedHash cache(nullptr);
  EXPECT_TRUE(cache.get("k").isNil());
  EXPECT_FALSE(cache.trySet("k", int32_t(1)).isEmpty());
  EXPECT_TRUE(cache.get("k").isNil());
  EXPECT_EQ(cache.len(), 0);
  EXPECT_FALSE(cache.defined("k"));
  betaStuff::hooks() = betaStuff::defaultHooks();
  ASSERT_EQ(reports.size(), 5);
  EXPECT_TRUE(reports[0].startsWith(
      QLatin1String("NilObjectException in storedHash::tryGet (core/storedHash.cpp:")));
  // A write names its key after the place.
  EXPECT_TRUE(reports[1].contains(QLatin1String("storedHash::trySet (core/storedHash.cpp:")));
  EXPECT_TRUE(reports[1].contains(QLatin1String(") k:  ")));
  EXPECT_TRUE(reports[4].contains(QLatin1String("storedHash::defined (core/storedHash.cpp:")));
}

}  // namespace
}  // namespace quillet
