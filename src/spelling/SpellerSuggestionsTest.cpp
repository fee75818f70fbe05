// The phonetic key and the suggestions of the spelling engine.
#include <gtest/gtest.h>

#include "spelling/SpellerCorrectionEngine.h"
#include "spelling/spellingTestSupport.h"

namespace quillet {
namespace {

TEST(metaphone, workedKeys) {
  const struct {
    const char* word;
    const char* key;
  } cases[] = {
      {"KNIGHT", "NT"},    {"THUMB", "OM"},    {"SCHOOL", "SKL"}, {"CHAIR", "KR"},
      {"CHURCH", "KRX"},   {"CHRIST", "XRST"}, {"PHONE", "FN"},   {"XYLOPHONE", "SLFN"},
      {"NEIGHBOR", "NBR"}, {"JUDGE", "JJ"},    {"SIGN", "SN"},    {"SIGNED", "SNT"},
      {"ACCENT", "AKSNT"}, {"AERO", "ER"},     {"WRIGHT", "RT"},  {"WHAT", "WT"},
      {"NATION", "NXN"},   {"BOX", "BKS"},     {"QUICK", "KK"},   {"AHEAD", "AHT"},
      {"BB", "B"},         {"", ""},           {"x", "S"},        {"o'clock", "OKLK"},
  };
  for (const auto& c : cases) {
    const QString word = QString::fromLatin1(c.word);
    EXPECT_EQ(SpellerCorrectionEngine::metaphone(word), QString::fromLatin1(c.key)) << c.word;
    EXPECT_EQ(SpellerCorrectionEngine::metaphone(word.toLower()), QString::fromLatin1(c.key))
        << c.word;
  }
}

TEST(suggestionScores, asTheRulesGiveThem) {
  const struct {
    const char* misspelled;
    const char* dictionaryWord;
    int32_t score;
  } cases[] = {
      {"teh", "the", 46},  // one match and a swapped pair: 140 / 3
      {"teh", "ten", 33},
      {"speling", "spelling", 48},  // six matches and one skipped letter: 340 / 7
      {"word", "word", 50},
      {"abc", "xyz", 0},
      {"", "anything", 0},  // a word of length 0 never divides
      {"teh", "", 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SpellerCorrectionEngine::newDistance(QString::fromLatin1(c.dictionaryWord),
                                                   QString::fromLatin1(c.misspelled)),
              c.score)
        << c.misspelled << " / " << c.dictionaryWord;
  }
}

TEST(suggestionRange, nearLetters) {
  EXPECT_EQ(SpellerCorrectionEngine::getRange(u"apple"), "AEIOU");
  EXPECT_EQ(SpellerCorrectionEngine::getRange(u"Kite"), "KCQ");
  EXPECT_EQ(SpellerCorrectionEngine::getRange(u"boat"), "b");
  EXPECT_EQ(SpellerCorrectionEngine::getRange(u"'tis"), "'");
  EXPECT_EQ(SpellerCorrectionEngine::getRange(u""), "");
}

class SuggestionListTest : public ::testing::Test {
 protected:
  void SetUp() override { testApplication(); }
  void TearDown() override { SpellerStuff::spellerReset(); }
  SpellerCorrectionEngine engine;
};

TEST_F(SuggestionListTest, aListKeepsItsThreeBestAndEarlierTiesStay) {
  QStringList words;
  std::vector<int32_t> scores;
  EXPECT_EQ(engine.addToNonMetList("a", 40, words, scores), 0);
  EXPECT_EQ(engine.addToNonMetList("b", 45, words, scores), 0);
  EXPECT_EQ(engine.addToNonMetList("c", 35, words, scores), 0);  // fills the list
  EXPECT_EQ(words, (QStringList{"b", "a", "c"}));
  EXPECT_EQ(engine.addToNonMetList("d", 35, words, scores), 35);  // a tie with the lowest: out
  EXPECT_EQ(words, (QStringList{"b", "a", "c"}));
  EXPECT_EQ(engine.addToNonMetList("e", 42, words, scores), 40);
  EXPECT_EQ(words, (QStringList{"b", "e", "a"}));
  EXPECT_EQ(scores, (std::vector<int32_t>{45, 42, 40}));

  QStringList met{"x", "y", "z"}, other{"p", "q"};
  SpellerCorrectionEngine::weedLists(met, other, {48, 43, 42}, {40, 35});
  EXPECT_EQ(met, (QStringList{"x", "y"}));  // 42 is more than 5 below 48
  EXPECT_EQ(other, (QStringList{"p", "q"}));
}

TEST_F(SuggestionListTest, tenWordFixture) {
  spellingTest::useWords(
      {"abet", "able", "abler", "ables", "about", "bake", "baker", "bakes", "beak", "break"});
  const struct {
    const char* misspelled;
    const char* suggestions;
  } cases[] = {
      // Sound-alikes first (key BK), then the others; "break" (36) is weeded out below "baker"
      // (47), and "bakes" never offered to a word that does not end in s.
      {"baek", "bake,beak,baker"},
      {"bakr", "baker,bake,beak,break"},
      {"baks", "bakes"},
      {"abot", "about"},  // "abet" (37) shares the key but lies more than 5 below
      {"abel", "able,abler"},
      {"qqqq", ""},  // no candidate reaches 30
      {"'tis", ""},  // the apostrophe's bucket: the empty position and "abet"
      {"", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(engine.spellCheck(QString::fromLatin1(c.misspelled)), c.suggestions) << c.misspelled;
}

TEST(suggestionsGenerated, recieveSuggestsReceiveFirst) {
  spellingTest::useGeneratedDictionary();
  SpellerCorrectionEngine engine;
  const QStringList suggestions = engine.spellCheck("recieve").split(',');
  ASSERT_GE(suggestions.size(), 3);
  EXPECT_EQ(suggestions.mid(0, 3), (QStringList{"receive", "received", "receiver"}));
  SpellerStuff::spellerReset();
}

}  // namespace
}  // namespace quillet
