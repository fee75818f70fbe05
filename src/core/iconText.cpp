/*
 * Turns a 16 by 16 picture into 1536 hexadecimal digits and back. encode writes two digits per
 * colour; decode walks the text six characters at a time and leaves each colour to component. Bad
 * digits become 0 there, so decode needs no error result.
 */
#include "core/iconText.h"

namespace quillet::iconText {

namespace {

constexpr char16_t kDigits[] = u"0123456789ABCDEF";

// The value of one hexadecimal digit, or -1.
int hexValue(QChar c) {
  const char16_t u = c.unicode();
  if (u >= u'0' && u <= u'9') return u - u'0';
  if (u >= u'A' && u <= u'F') return u - u'A' + 10;
  if (u >= u'a' && u <= u'f') return u - u'a' + 10;
  return -1;
}

// The component written at `at`: two digits, or fewer where the text ends early.
uint8_t component(QStringView text, qsizetype at) {
  if (at >= text.size()) return 0;
  const int high = hexValue(text[at]);
  // A lone last digit counts as the low one: "C" gives 12, not 192.
  if (at + 1 >= text.size()) return high < 0 ? 0 : uint8_t(high);
  const int low = hexValue(text[at + 1]);
  if (high < 0 || low < 0) return 0;
  return uint8_t(high * 16 + low);
}

}  // namespace

QString encode(const pixels& picture) {
  // Needs no initial fill: 256 pixels of 3 colours and 2 digits write all 1536 characters.
  QString text(kTextLength, Qt::Uninitialized);
  QChar* out = text.data();
  for (const rgb& pixel : picture) {
    for (uint8_t value : {pixel.red, pixel.green, pixel.blue}) {
      *out++ = kDigits[value >> 4];
      *out++ = kDigits[value & 0xF];
    }
  }
  return text;
}

pixels decode(QStringView text) {
  pixels picture{};
  for (qsizetype i = 0; i < kPixels; ++i) {
    const qsizetype at = i * 6;
    if (at >= text.size()) break;
    picture[i] = {component(text, at), component(text, at + 2), component(text, at + 4)};
  }
  return picture;
}

}  // namespace quillet::iconText
