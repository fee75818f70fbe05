#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "core/testFiles.h"
#include "spelling/spellerWordList.h"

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
}

}  // namespace
}  // namespace quillet
