/*
 * Finds words by walking outwards from an offset over letters and apostrophes; an offset outside
 * the text is first clamped to its nearer end.
 */
#include "editing/editFieldUtils.h"

namespace quillet::editFieldUtils {

bool isWordCharacter(QChar c) {
  const char16_t u = c.toLower().unicode();
  return (u >= u'a' && u <= u'z') || u == u'\'';
}

int editFieldFindWordStart(const QString& text, int pos) {
  int p = qBound(0, pos, int(text.size()));
  while (p > 0 && isWordCharacter(text.at(p - 1))) --p;
  return p;
}

int editFieldFindWordEnd(const QString& text, int pos) {
  int p = qBound(0, pos, int(text.size()));
  while (p < text.size() && isWordCharacter(text.at(p))) ++p;
  return p;
}

void editFieldFindWordPosition(const QString& text, int& start, int& length) {
  // Kept because `start` is overwritten next: in "a don't b", 4 gives start 2 and length 5.
  const int p = start;
  start = editFieldFindWordStart(text, p);
  length = editFieldFindWordEnd(text, p) - start;
}

}  // namespace quillet::editFieldUtils
