#include <gtest/gtest.h>

#include "core/iconText.h"

namespace quillet::iconText {
namespace {

pixels filled(rgb colour) {
  pixels picture;
  picture.fill(colour);
  return picture;
}

TEST(iconText, encodesRowsFromTheTopInUpperCaseHex) {
  EXPECT_EQ(encode(filled({255, 255, 255})), QString(kTextLength, u'F'));
  EXPECT_EQ(encode(filled({0, 0, 0})), QString(kTextLength, u'0'));

  pixels picture = filled({0, 0, 0});
  picture[0] = {1, 2, 3};
  picture[1] = {255, 0, 16};            // column 1 of row 0: the second group
  picture[kSide] = {0xAB, 0xCD, 0xEF};  // column 0 of row 1: the seventeenth group
  picture[kPixels - 1] = {0x10, 0x0F, 0xF0};
  const QString text = encode(picture);
  ASSERT_EQ(text.size(), kTextLength);
  EXPECT_EQ(text.first(12), "010203FF0010");
  EXPECT_EQ(text.sliced(6 * kSide, 6), "ABCDEF");
  EXPECT_EQ(text.last(6), "100FF0");
}

TEST(iconText, decodeInvertsEncodeAndReadsLowerCase) {
  pixels picture;
  for (int i = 0; i < kPixels; ++i) picture[i] = {uint8_t(i), uint8_t(255 - i), uint8_t(i * 7)};
  const QString text = encode(picture);
  EXPECT_EQ(decode(text), picture);
  EXPECT_EQ(encode(decode(text.toLower())), text);
}

TEST(iconText, malformedTextGivesBlackWhereItIsMissingOrBroken) {
  const rgb black{0, 0, 0};
  EXPECT_EQ(decode(u""), filled(black));

  // Characters after the last group are ignored.
  const QString white(kTextLength, u'F');
  EXPECT_EQ(decode(white + "12345"), filled({255, 255, 255}));

  // Short text: the groups that are there, then black; a component cut short keeps its digit.
  pixels expected = filled(black);
  expected[0] = {0x12, 0x34, 0x56};
  expected[1] = {0xAB, 0x0C, 0};
  EXPECT_EQ(decode(u"123456ABC"), expected);

  // Non-hexadecimal characters zero their component only.
  expected = filled(black);
  expected[0] = {0, 0x34, 0};
  expected[1] = {0x11, 0, 0x22};
  EXPECT_EQ(decode(u"zz34-5"
                   u"11\u00e9\u00e922"),
            expected);
}

}  // namespace
}  // namespace quillet::iconText
