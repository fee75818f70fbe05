#pragma once
// Word boundaries on offsets between characters. A word is a run of letters a to z in either
// case and apostrophes; any other character ends it. Stateless, so safe from any thread.
#include <QString>

namespace quillet::editFieldUtils {

bool isWordCharacter(QChar c);
// Where the word ending at `pos` begins.
int editFieldFindWordStart(const QString& text, int pos);
// Where the word beginning at `pos` ends.
int editFieldFindWordEnd(const QString& text, int pos);
// `start` in: an offset; out: the start of the word around it, and `length` its length.
void editFieldFindWordPosition(const QString& text, int& start, int& length);

}  // namespace quillet::editFieldUtils
