/*
 * Checks key folding, index order and reuse of emptied slots, the last two mainly by removing
 * pairs in different patterns. keysOf reads the keys back through Key, so each list comparison
 * also exercises the index arithmetic across the gap. The random walks start from a fixed seed, so
 * a failure repeats exactly.
 */
#include <gtest/gtest.h>

#include <random>

#include "core/Dictionary.h"
#include "core/exceptions.h"

namespace quillet {
namespace {

QStringList keysOf(const Dictionary& d) {
  QStringList keys;
  for (qsizetype i = 0; i < d.Count(); ++i) keys << d.Key(i);
  return keys;
}

TEST(Dictionary, keysFoldCaseKeepFirstSpellingAndInsertionOrder) {
  Dictionary d;
  d.set("Zeta", 1);
  d.set("alpha", 2);
  d.set("ZETA", 3);     // same key: value replaced in place, spelling kept
  d.set("STRASSE", 4);  // simple case folding: "ß" stays distinct from "ss"
  d.set("straße", 5);
  d.set("ΣΑΣ", 6);
  EXPECT_EQ(keysOf(d), (QStringList{"Zeta", "alpha", "STRASSE", "straße", "ΣΑΣ"}));
  EXPECT_EQ(d.lookup("zeta"), variant(3));
  // The final sigma folds to the same letter as the capital, so this spelling finds the key set
  // above.
  EXPECT_TRUE(d.HasKey("σας"));
  EXPECT_EQ(d.lookup("missing"), variant());
  EXPECT_THROW(d.Value("missing"), KeyNotFoundException);
  // Six calls to set made five pairs, so 5 is the first index past the end.
  EXPECT_THROW(d.Key(5), OutOfBoundsException);
  EXPECT_THROW(d.Key(-1), OutOfBoundsException);
}

// Removal walks of every shape, and random churn, against a plain vector of keys.
TEST(Dictionary, removalsKeepOrderAndIndexUnderEveryWalk) {
  std::mt19937 random(7);
  for (int shape = 0; shape < 4; ++shape) {
    Dictionary d;
    std::vector<QString> model;
    for (int i = 0; i < 500; ++i) {
      QString key = QStringLiteral("K%1").arg(i);
      d.set(key, i);
      model.push_back(key);
    }
    // The first three shapes empty the model after 500 steps; the churn alternates removing and
    // adding, so it runs all 2000 and ends with 500 pairs again.
    for (int step = 0; step < 2000 && !model.empty(); ++step) {
      size_t at = 0;
      switch (shape) {
        case 0:
          at = 0;
          break;  // always the first
        case 1:
          at = model.size() - 1;
          break;  // always the last
        case 2:
          at = step % 3 == 0 ? 0 : model.size() / 2;
          break;  // back and forth
        default:
          at = random() % model.size();
          break;
      }
      if (shape == 3 && step % 2 == 1) {  // churn: add as often as remove
        QString key = QStringLiteral("n%1").arg(step);
        d.set(key, step);
        model.push_back(key);
        continue;
      }
      ASSERT_TRUE(d.Remove(model[at].toLower()));
      model.erase(model.begin() + static_cast<long>(at));
      ASSERT_EQ(d.Count(), static_cast<qsizetype>(model.size()));
      // An empty model has no index to probe, and the modulo would divide by zero.
      if (!model.empty()) {
        size_t probe = random() % model.size();
        ASSERT_EQ(d.Key(static_cast<qsizetype>(probe)), model[probe]);
      }
    }
    ASSERT_EQ(keysOf(d), QStringList(model.begin(), model.end()));
    for (size_t i = 0; i < model.size(); ++i) ASSERT_TRUE(d.HasKey(model[i]));
    EXPECT_FALSE(d.Remove("K0"));
  }
}

TEST(Dictionary, removeEverythingThenReuse) {
  Dictionary d;
  for (int i = 0; i < 100; ++i) d.set(QString::number(i), i);
  // Removing from the front shrinks the slots twice, at 51 and then at 33 empty ones, which leaves
  // 16 empty slots at the end for x and y to fill.
  for (int i = 0; i < 100; ++i) d.Remove(QString::number(i));
  EXPECT_EQ(d.Count(), 0);
  d.set("x", 1);
  d.set("y", 2);
  EXPECT_EQ(keysOf(d), (QStringList{"x", "y"}));
  d.Clear();
  EXPECT_EQ(d.Count(), 0);
  EXPECT_FALSE(d.HasKey("x"));
}

}  // namespace
}  // namespace quillet
