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

}  // namespace
}  // namespace quillet
