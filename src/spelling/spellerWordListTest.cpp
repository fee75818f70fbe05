#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <thread>

#include "core/testFiles.h"
#include "spelling/spellerWordList.h"
#include "spelling/spellingTestSupport.h"

namespace quillet {
namespace {

QByteArray alphabetWords(const QByteArray& skip = {}) {
  QByteArray out = "'twas\n";
  for (char c = 'a'; c <= 'z'; ++c) {
    if (skip.contains(c)) continue;
    out += QByteArray(1, char(c - 32)) + "ero\n" + QByteArray(1, c) + "ne\n" + QByteArray(1, c) +
           "two\n";
  }
  return out;
}

TEST(spellerWordList, everyLetterGivesTwentyEightEntries) {
  const auto list = spellerWordList::fromText(alphabetWords());
  // "'twas" and the three words of A come first; each letter then has three lines.
  ASSERT_EQ(list->length(), 1 + 26 * 3);
  std::vector<int32_t> expected = {0, 1};
  for (int letter = 1; letter < 26; ++letter) expected.push_back(2 + 3 * letter);
  expected.push_back(list->length());
  EXPECT_EQ(list->letterIndex(), expected);
  EXPECT_EQ(list->word(0), "");
  EXPECT_EQ(list->word(1), "'twas");
  EXPECT_EQ(list->word(2), "Aero");
  EXPECT_EQ(list->word(list->length()), "ztwo");
}

TEST(spellerWordList, aMissingLetterEndsTheIndexThere) {
  const auto list = spellerWordList::fromText(alphabetWords("q"));
  const auto& index = list->letterIndex();
  // 0, 1, B to P (15 entries), then the line count: the buckets of Q to Z do not exist.
  ASSERT_EQ(index.size(), size_t(2 + 15 + 1));
  EXPECT_EQ(index[16], 2 + 3 * 15);  // the first line of P
  EXPECT_EQ(index.back(), list->length());
  // The words of the letters after the gap are still lines of the list, and found.
  EXPECT_EQ(list->word(index[16] + 3), "Rero");
  for (const char16_t* word : {u"rne", u"ztwo", u"ptwo", u"Zero"})
    EXPECT_TRUE(list->holds(word, false)) << QString::fromUtf16(word).toStdString();
  EXPECT_FALSE(list->holds(u"qne", false));
}

TEST(spellerWordList, everyLineIsFoundAsWrittenAndNothingElse) {
  // Runs of one lower-case form, words before "a" and after "z", words longer than a search
  // key's first eight bytes and than a short word's buffer, a word that is not ASCII, CR LF
  // lines and a missing letter.
  const QByteArray longWord = QByteArray("pneumonoultramicroscopicsilicovolcanoconiosis") + "es";
  const QByteArray text =
      "'tis\r\n"
      "abcdefghij\n"
      "abcdefghik\n"
      "AR\r\n"
      "Ar\n"
      "ar\n"
      "Bob\n"
      "bob\n"
      "eBay\n"
      "kHz\n"
      "naïve\n" +
      longWord + "\n" + longWord + "s\n" + "zoo\n" + "{brace}";
  const auto list = spellerWordList::fromText(text);
  ASSERT_EQ(list->length(), 15);
  for (int32_t k = 1; k <= list->length(); ++k)
    EXPECT_TRUE(list->holds(list->wordString(k), false)) << list->wordString(k).toStdString();
  const struct {
    const char* word;
    bool capitalised;
    bool held;
  } cases[] = {
      {"Tis", true, false},         {"TIS", true, false},        {"aR", false, false},
      {"BOB", true, true},          {"Ebay", true, false},       {"ebay", false, false},
      {"khz", false, false},        {"abcdefghi", false, false}, {"abcdefghijk", false, false},
      {"abcdefghil", false, false}, {"Abcdefghik", true, true},  {"bo", false, false},
      {"zoos", false, false},       {"ZOO", true, true},         {"naive", false, false},
      {"", false, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(list->holds(QString::fromUtf8(c.word), c.capitalised), c.held) << c.word;
  EXPECT_TRUE(list->holds(QString::fromLatin1(longWord.toUpper()), true));
  EXPECT_FALSE(list->holds(QString::fromLatin1(longWord.chopped(1)), false));
}

TEST(spellerWordList, theGeneratedDictionaryReadsAsItsLinesOneByOne) {
  QFile file(spellingTest::generatedDictionary());
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QList<QByteArray> lines = file.readAll().split('\n');
  const auto list = spellerWordList::load(spellingTest::generatedDictionary());
  ASSERT_EQ(list->length(), lines.size() - 1);  // the last line end ends the last line
  std::vector<int32_t> index = {0, 1};
  for (int32_t k = 1; k <= list->length(); ++k) {
    const QByteArray& line = lines[k - 1];
    ASSERT_EQ(list->word(k), line) << k;
    if (index.size() < 27 && !line.isEmpty() && (line[0] | 0x20) == 'a' + char(index.size() - 1))
      index.push_back(k);
  }
  index.push_back(list->length());
  EXPECT_EQ(list->letterIndex(), index);
}

TEST(spellerWordList, preparedOnAnotherThreadWhileChecking) {
  const auto list = spellerWordList::fromText(alphabetWords());
  std::thread worker([&list] { list->prepare(); });
  int32_t held = 0;
  for (int32_t k = list->length(); k >= 1; --k) held += list->holds(list->wordString(k), false);
  worker.join();
  EXPECT_EQ(held, list->length());
}

TEST(spellerWordList, missingEmptyAndCrLfFiles) {
  QTemporaryDir dir;
  EXPECT_EQ(spellerWordList::load(dir.filePath("none"))->length(), 0);
  EXPECT_EQ(spellerWordList::load(QString())->length(), 0);
  ASSERT_TRUE(testFiles::writeFile(dir.filePath("empty"), {}));
  const auto empty = spellerWordList::load(dir.filePath("empty"));
  EXPECT_EQ(empty->length(), 0);
  EXPECT_EQ(empty->letterIndex(), (std::vector<int32_t>{0, 1, 0}));
  EXPECT_FALSE(empty->holds(u"a", false));
  ASSERT_TRUE(testFiles::writeFile(dir.filePath("crlf"), "Bob\r\nbob\r\ncat"));
  const auto crlf = spellerWordList::load(dir.filePath("crlf"));
  ASSERT_EQ(crlf->length(), 3);
  EXPECT_EQ(crlf->word(1), "Bob");
  EXPECT_EQ(crlf->word(3), "cat");
  EXPECT_TRUE(crlf->holds(u"cat", false));

  // A file that ends its last line is taken as it is on the disk: the list must hold on to it,
  // even once the file is replaced by another of that name.
  ASSERT_TRUE(testFiles::writeFile(dir.filePath("ended"), "Bob\r\nbob\r\ncat\n"));
  const auto ended = spellerWordList::load(dir.filePath("ended"));
  ASSERT_TRUE(QFile::remove(dir.filePath("ended")));
  ASSERT_TRUE(testFiles::writeFile(dir.filePath("ended"), "dog\n"));
  ASSERT_EQ(ended->length(), 3);
  EXPECT_EQ(ended->word(1), "Bob");
  EXPECT_EQ(ended->word(3), "cat");
  EXPECT_TRUE(ended->holds(u"Bob", true));
  EXPECT_FALSE(ended->holds(u"dog", false));
}

}  // namespace
}  // namespace quillet
