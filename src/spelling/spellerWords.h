#pragma once
// What a word is to the spelling checker: a run of the letters a to z in either case and the
// apostrophe. Every other character, and a position past the end of the text, separates words.
#include <QString>

namespace quillet::spellerWords {

inline bool isWordCharacter(QChar c) {
  const char16_t u = c.unicode();
  return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || u == u'\'';
}

// Where the run of word characters that ends at `pos` begins (`pos` itself when the character
// before it separates).
inline int wordStart(const QString& text, int pos) {
  int p = qBound(0, pos, int(text.size()));
  while (p > 0 && isWordCharacter(text.at(p - 1))) --p;
  return p;
}

// Where the run of word characters that begins at or holds `pos` ends (exclusive).
inline int wordEnd(const QString& text, int pos) {
  int p = qBound(0, pos, int(text.size()));
  while (p < text.size() && isWordCharacter(text.at(p))) ++p;
  return p;
}

// True for a non-empty text made of word characters only.
inline bool isWord(QStringView text) {
  if (text.isEmpty()) return false;
  for (QChar c : text)
    if (!isWordCharacter(c)) return false;
  return true;
}

}  // namespace quillet::spellerWords
