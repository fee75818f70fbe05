#include <gtest/gtest.h>

#include "core/CRLFstuff.h"

namespace quillet {
namespace {

using CRLFstuff::CRLFdecoder;
using CRLFstuff::CRLFencoder;

TEST(CRLFstuff, encodesToExactBytesAndDecodesBack) {
  struct Case {
    QString plain, encoded;
  } cases[] = {
      {"", ""},
      {"a\r\nb", "a\\nb"},
      {"\\n", "\\\\n"},  // a backslash before n is doubled
      {"a\r\n\\b", "a\\n\\\\b"},
      {"lone\rcr\nlf", "lone\rcr\nlf"},  // only the pair is escaped
      {"ends in cr\r", "ends in cr\r"},
      {"\r\r\n\n", "\r\\n\n"},
      {u"é\r\n😀"_qs, u"é\\n😀"_qs},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CRLFencoder(c.plain), c.encoded) << c.plain.toStdString();
    EXPECT_EQ(CRLFdecoder(c.encoded), c.plain) << c.encoded.toStdString();
  }
}

TEST(CRLFstuff, decodingKeepsOtherEscapes) {
  EXPECT_EQ(CRLFdecoder("a\\xb"), "a\\xb");
  EXPECT_EQ(CRLFdecoder("end\\"), "end\\");
  EXPECT_EQ(CRLFdecoder("\\N"), "\\N");  // bytes compare exactly
  EXPECT_EQ(CRLFdecoder("\\\\\\n"), "\\\r\n");
}

// The short escapes of a line read back as the same text, are never longer than the escapes it
// came with (canonical or not), and come out alike however the bytes are cut.
TEST(CRLFstuff, shortEscapesReadBackAlikeAndAreNeverLonger) {
  struct Case {
    QByteArray escaped, shortest;
  } cases[] = {
      {"", ""},
      {"\\\\a", "\\a"},                  // a backslash before a letter needs no doubling
      {"\\a", "\\a"},                    // a lone one stays lone
      {"\\\\\\\\", "\\\\\\"},            // before a backslash doubled, at the end alone
      {"\\\\n", "\\\\n"},                // before an "n" doubled
      {"\\\\\\n", "\\\\\\n"},            // before a CR LF's escape doubled
      {"a\\nb", "a\\nb"},                // a CR LF stays escaped
      {"\\\\\r", "\\\r"},                // a lone CR after it is plain
      {"x\\\\", "x\\"},                  // read back as a backslash at the end
      {"\\", "\\"},                      // a lone one at the end
      {"\\\\\\", "\\\\\\"},              // a doubled one before a lone one at the end
      {"s\\\\\xc3\xa9", "s\\\xc3\xa9"},  // before a longer character
      // Before a peer's byte that is not UTF-8, as it came or read as a replacement character:
      // no escape begins there, so the backslash stays one byte.
      {"\\\\\xff", "\\\xff"},
      {"\\\xff", "\\\xff"},
      {"\\\\\xef\xbf\xbd", "\\\xef\xbf\xbd"},
      {"\\\\\\\\\xff\\\\", "\\\\\\\xff\\"},  // before a backslash doubled, then lone
      {"\xe2\x82\\\\n", "\xe2\x82\\\\n"},    // a character cut short, then "\\n"
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.escaped.toStdString());
    EXPECT_EQ(CRLFstuff::shortEscapes(c.escaped), c.shortest);
    EXPECT_EQ(CRLFdecoder(QString::fromUtf8(c.shortest)),
              CRLFdecoder(QString::fromUtf8(c.escaped)));
  }

  // Texts of the characters that matter, escaped canonically and as a peer might (a lone
  // backslash wherever it reads the same).
  uint32_t seed = 7;
  const auto random = [&seed](uint32_t n) {
    seed = seed * 1103515245 + 12345;
    return (seed >> 16) % n;
  };
  const char16_t alphabet[] = {u'\\', u'n', u'a', u'\r', u'\n', u'\u00e9'};
  for (int round = 0; round < 2000; ++round) {
    QString text;
    for (uint32_t k = random(12); k > 0; --k) text += QChar(alphabet[random(6)]);
    const QByteArray canonical = CRLFencoder(text).toUtf8();
    const QByteArray shortest = CRLFstuff::shortEscapes(canonical);
    ASSERT_EQ(CRLFdecoder(QString::fromUtf8(shortest)), text) << canonical.toStdString();
    ASSERT_LE(shortest.size(), canonical.size());
    // Its own short escapes again, fed a byte at a time: the same bytes.
    CRLFstuff::shortEscaper escaper;
    QByteArray fed;
    for (const char b : shortest) escaper.feed(&b, 1, fed);
    escaper.finish(fed);
    ASSERT_EQ(fed, shortest) << canonical.toStdString();
  }
}

}  // namespace
}  // namespace quillet
