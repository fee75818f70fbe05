/*
 * Tests text against a configured set. Include mode looks up each character of the text in one
 * string; exclude mode looks for each refused character in the text. Both stop at the first
 * offence, so one call beeps at most once.
 */
#include "editing/keyChecker.h"

#include "editing/editKeys.h"

namespace quillet {

void keyChecker::init(bool exclude, const QString& chars) {
  excludeTheChr = exclude;
  if (!exclude) {
    importantCharactersString = chars + editKeys::key(editKeys::backspace) +
                                editKeys::key(editKeys::right) + editKeys::key(editKeys::left) +
                                editKeys::key(editKeys::tab);
    return;
  }
  for (QChar c : chars) importantCharactersArray.append(QString(c));
  ub = int(importantCharactersArray.size()) - 1;
}

bool keyChecker::textOk(const QString& s, editFieldHost& host) const {
  if (excludeTheChr) {
    // An empty set leaves `ub` at -1, so any text passes.
    for (int i = 0; i <= ub; ++i) {
      if (s.contains(importantCharactersArray.at(i), Qt::CaseInsensitive)) {
        host.beep();
        return false;
      }
    }
    return true;
  }
  for (QChar c : s) {
    if (!importantCharactersString.contains(c, Qt::CaseInsensitive)) {
      host.beep();
      return false;
    }
  }
  return true;
}

}  // namespace quillet
