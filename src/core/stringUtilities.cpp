#include "core/stringUtilities.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace quillet::stringUtilities {

QString integerToString(int32_t number) {
  char buffer[16];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, number);
  return QString::fromLatin1(buffer, result.ptr - buffer);
}

QString doubleToString(double number) {
  if (!std::isfinite(number)) return QStringLiteral("0");
  double whole = std::trunc(number);
  if (whole == 0) return QStringLiteral("0");  // also keeps -0 from reading "-0"
  // Enough for the largest double's 309 digits and a sign.
  char buffer[320];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, whole, std::chars_format::fixed, 0);
  return QString::fromLatin1(buffer, result.ptr - buffer);
}

double val(const QString& text) {
  qsizetype i = 0;
  const qsizetype n = text.size();
  while (i < n && (text[i] == u' ' || text[i] == u'\t')) ++i;
  std::string number;
  if (i < n && (text[i] == u'-' || text[i] == u'+')) {
    if (text[i] == u'-') number += '-';
    ++i;
  }
  auto digits = [&] {
    bool any = false;
    for (; i < n && text[i] >= u'0' && text[i] <= u'9'; ++i, any = true)
      number += static_cast<char>(text[i].unicode());
    return any;
  };
  bool whole = digits();
  bool fraction = false;
  if (i < n && text[i] == u'.') {
    number += '.';
    ++i;
    fraction = digits();
  }
  if (!whole && !fraction) return 0;
  double value = 0;
  auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), value);
  if (ec == std::errc::result_out_of_range) {
    // Too many digits either way: a whole part beyond the doubles, or a fraction below them.
    bool huge = number.find_first_of("123456789") < number.find('.');
    double magnitude = huge ? std::numeric_limits<double>::infinity() : 0.0;
    return number[0] == '-' ? -magnitude : magnitude;
  }
  return value;
}

int32_t toInt32(double number) {
  if (std::isnan(number)) return 0;
  if (number <= std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  if (number >= std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(number);
}

}  // namespace quillet::stringUtilities
