#pragma once
// Text helpers shared by every format: the number texts of every stored or sent number and the
// one reader of them.
#include <QString>
#include <cstdint>

namespace quillet::stringUtilities {

// Decimal digits with "-" before a negative number; no group separators; zero is "0".
QString integerToString(int32_t number);

// The whole-number part of `number` as decimal digits (the fraction is cut off, never rounded),
// with "-" before a negative number so that val reads every text back to the same whole number.
// No decimal point, exponent or group separators; zero (and -0.5 and the like) is "0". Not a
// number and the infinities have no digits and are written "0".
QString doubleToString(double number);

// The number at the start of `text`, as every reader of stored numbers takes it: blanks (spaces
// and tabs) are skipped, then an optional "+" or "-", digits, and an optional "." with more
// digits; whatever follows is ignored. A text that does not start so is 0.
double val(const QString& text);

// A double as a 32-bit integer: the fraction is cut off, values outside the range become the
// nearest end of it, and not-a-number becomes 0.
int32_t toInt32(double number);

}  // namespace quillet::stringUtilities
