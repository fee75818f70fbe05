#pragma once
// Keys as the controls receive them: one-character strings, with these codes for the keys that
// type nothing.
#include <QString>

namespace quillet::editKeys {

inline constexpr char16_t home = 1, enter = 3, end = 4, backspace = 8, tab = 9, pageUp = 11,
                          pageDown = 12, returnKey = 13, escape = 27, left = 28, right = 29,
                          up = 30, down = 31, forwardDelete = 127;

inline QString key(char16_t code) { return QString(QChar(code)); }
inline bool is(const QString& k, char16_t code) { return k.size() == 1 && k.at(0) == QChar(code); }

}  // namespace quillet::editKeys
