/*
 * Checks how the spelling engine judges single words, scans text for misspelled ones and works out
 * their corrections later on the event loop. The fixture puts a ten-word dictionary into the
 * process-wide SpellerStuff and resets it after each test, so no word leaks into the next one.
 * Tests of corrections first queue a word through misspelledQuery or a scan, then call drain, then
 * look at the engine's containers and its count of searches.
 */
#include <gtest/gtest.h>

#include <QElapsedTimer>

#include "core/fakeTickClock.h"
#include "spelling/CorrectionsThread.h"
#include "spelling/SpellerCorrectionEngine.h"
#include "spelling/spellingTestSupport.h"

namespace quillet {
namespace {

using spellingTest::useWords;

// Runs the event loop until the engine's worker has emptied its queue (bounded).
void drain(SpellerCorrectionEngine& engine) {
  QElapsedTimer spent;
  spent.start();
  // A null myCorrectionsThread is the sign that the queue is empty. After ten seconds the loop
  // gives up, so a stuck worker fails the expectations that follow instead of hanging the run.
  while (engine.myCorrectionsThread() && spent.elapsed() < 10'000)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
}

class WordCheckingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testApplication();
    // In the dictionary's order: by lower-case form, a capitalised form first.
    useWords({"AR", "Ar", "ar", "Boston", "eBay", "kHz", "Mark", "mark", "the", "zoo"});
  }
  void TearDown() override { SpellerStuff::spellerReset(); }
  SpellerCorrectionEngine engine;
};

// A lower-case entry such as "the" also accepts "The" and "THE" but not "tHE"; "Boston" and "eBay"
// are accepted only as written. "MARK" passes through the entry "mark", not through "Mark".
TEST_F(WordCheckingTest, wordVerifyFollowsTheCaseRules) {
  // User words follow a looser rule than the dictionary: even "qUILLET" matches.
  SpellerStuff::gWordUser()->insert("Quillet");
  const struct {
    const char16_t* word;
    bool correct;
  } cases[] = {
      {u"the", true},     {u"The", true},     {u"THE", true},     {u"tHE", false},
      {u"tHe", false},    {u"Boston", true},  {u"boston", false}, {u"BOSTON", false},
      {u"eBay", true},    {u"EBay", false},   {u"ebay", false},   {u"kHz", true},
      {u"khz", false},    {u"AR", true},      {u"Ar", true},      {u"ar", true},
      {u"aR", false},     {u"Mark", true},    {u"mark", true},    {u"MARK", true},
      {u"quillet", true}, {u"QUILLET", true}, {u"qUILLET", true}, {u"zoos", false},
      {u"", false},       {u"the'", false},   {u"zo", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(engine.wordVerify(QStringView(c.word)), c.correct)
        << QString::fromUtf16(c.word).toStdString();
}

TEST(WordCheckingGenerated, everyDictionaryWordChecksAsWritten) {
  spellingTest::useGeneratedDictionary();
  const spellerWordList& list = SpellerStuff::gWordList();
  // Without this floor an empty list would skip the loop below and pass.
  ASSERT_GT(list.length(), 90'000);
  SpellerCorrectionEngine engine;
  QStringList rejected;
  // Positions in the word list run from 1 to length() inclusive.
  for (int32_t k = 1; k <= list.length(); ++k) {
    const QString word = list.wordString(k);
    if (!engine.wordVerify(word)) rejected << word;
  }
  EXPECT_TRUE(rejected.isEmpty()) << rejected.mid(0, 20).join(' ').toStdString();
  for (const char* word : {"eBay", "kHz", "AR", "receive", "Receive", "RECEIVE"})
    EXPECT_TRUE(engine.wordVerify(QString::fromLatin1(word))) << word;
  EXPECT_FALSE(engine.wordVerify(u"recieve"));
  SpellerStuff::spellerReset();
}

// The expected ranges are pairs of start and length: in "the zooo, tHE." the pairs are 4, 4 for
// "zooo" and 10, 3 for "tHE".
TEST_F(WordCheckingTest, scanningFindsEveryMisspelledWord) {
  const struct {
    QString text;
    int32_t start;
    std::vector<int32_t> ranges;
  } cases[] = {
      {"the zooo", 0, {4, 4}},
      {"teh9zooo", 0, {0, 3, 4, 4}},  // a digit separates; the word at the end is checked
      {"the zooo, tHE.", 0, {4, 4, 10, 3}},
      {"the zooo", 6, {4, 4}},  // from the middle of a word: its first character
      {"  ", 0, {}},
      {"", 0, {}},
      {"mark's", 0, {0, 6}},  // the apostrophe belongs to the word
  };
  for (const auto& c : cases) {
    std::vector<int32_t> ranges;
    engine.findMisspelledWords(c.text, c.start, int32_t(c.text.size()) + 1, ranges, true);
    EXPECT_EQ(ranges, c.ranges) << c.text.toStdString();
  }
}

TEST_F(WordCheckingTest, aSlowScanStopsAtAWordEndAndResumes) {
  fakeTickClock clock;
  SpellerCorrectionEngine timed(clock);
  const QString text = "zooo the teh";
  std::vector<int32_t> ranges;
  // Time is up after the first word: the scan stops past its separator.
  int32_t at = timed.findMisspelledWordsUntil(text, 0, int32_t(text.size()) + 1, ranges,
                                              [] { return true; });
  // "zooo" fills places 0 to 3 and the space is place 4, so the scan resumes at 5.
  EXPECT_EQ(at, 5);
  EXPECT_EQ(ranges, (std::vector<int32_t>{0, 4}));
  // A scan is finished only when it returns more than the end it was given, here 13 for 12
  // characters. Each call appends to the same ranges, so the first pair stays and is not found
  // twice.
  while (at <= text.size() + 1)
    at = timed.findMisspelledWords(text, at, int32_t(text.size()) + 1, ranges, false);
  EXPECT_EQ(ranges, (std::vector<int32_t>{0, 4, 9, 3}));
}

TEST_F(WordCheckingTest, aMisspellingIsWorkedOutOnceAndUserWordsWin) {
  EXPECT_TRUE(engine.misspelledQuery("teh"));
  EXPECT_TRUE(engine.misspelledQuery("teh"));
  EXPECT_TRUE(engine.toBeCorrected.contains("teh"));
  ASSERT_NE(engine.myCorrectionsThread(), nullptr);
  // The second query finds "teh" already waiting and does not queue it again.
  EXPECT_EQ(engine.myCorrectionsThread()->words, QStringList{"teh"});
  drain(engine);
  EXPECT_EQ(engine.searches, 1);
  EXPECT_FALSE(engine.toBeCorrected.contains("teh"));
  EXPECT_TRUE(engine.corrections.contains("teh"));
  // Now the stored corrections answer, so neither a search nor a worker is started.
  EXPECT_TRUE(engine.misspelledQuery("teh"));
  EXPECT_EQ(engine.searches, 1);
  EXPECT_EQ(engine.myCorrectionsThread(), nullptr);

  // A word the user adds later overrides the corrections already stored for it, in whatever case
  // it was added.
  SpellerStuff::gWordUser()->insert("TEH");
  EXPECT_FALSE(engine.misspelledQuery("teh"));
  // The empty word is not reported as misspelled, although wordVerify refuses it.
  EXPECT_FALSE(engine.misspelledQuery(""));
}

TEST_F(WordCheckingTest, aMisspellingOutlivesTheTextItWasFoundIn) {
  std::vector<int32_t> ranges;
  {
    // The text is built at run time and freed at the end of this block, so the engine must own its
    // copy of "teh" by then. It reads "teh zoo the teh zoo ", with "teh" at 0 and 12.
    const QString text = QStringLiteral("the teh zoo ").repeated(2).mid(4);
    engine.findMisspelledWords(text, 0, int32_t(text.size()) + 1, ranges, true);
  }
  EXPECT_EQ(ranges, (std::vector<int32_t>{0, 3, 12, 3}));
  EXPECT_TRUE(engine.toBeCorrected.contains("teh"));
  drain(engine);
  EXPECT_TRUE(engine.corrections.contains("teh"));
  EXPECT_EQ(engine.searches, 1);
}

TEST_F(WordCheckingTest, userWordsBeyondShortAsciiAnswerInAnyCase) {
  // This makes 87 letters; with its last letter cut off below, it must no longer match.
  const QString longWord = QStringLiteral("Floccinaucinihilipilification").repeated(3);
  SpellerStuff::gWordUser()->insert(QString::fromUtf8("Zürich"));
  SpellerStuff::gWordUser()->insert(longWord);
  for (const QString& word : {QString::fromUtf8("zürich"), QString::fromUtf8("ZÜRICH"),
                              longWord.toLower(), longWord.toUpper()})
    EXPECT_TRUE(engine.wordVerify(word)) << word.toStdString();
  for (const QString& word : {QStringLiteral("Zurich"), longWord.chopped(1)})
    EXPECT_FALSE(engine.wordVerify(word)) << word.toStdString();
}

// A misspelled spelling of a correct word must not make the correct one misspelled.
TEST_F(WordCheckingTest, anotherCaseOfAMisspellingIsCheckedOnItsOwn) {
  EXPECT_TRUE(engine.misspelledQuery("tHE"));
  // Corrections for "tHE" are worked out before the other cases are asked about.
  drain(engine);
  EXPECT_FALSE(engine.misspelledQuery("the"));
  EXPECT_FALSE(engine.misspelledQuery("The"));
}

}  // namespace
}  // namespace quillet
