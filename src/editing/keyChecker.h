#pragma once
// Which characters a field accepts: in include mode only those of its set (plus backspace, the
// left and right arrows and Tab), in exclude mode all but those of its set. Letters match in
// either case.
#include <QString>
#include <QStringList>

#include "editing/editFieldHost.h"

namespace quillet {

class keyChecker {
 public:
  void init(bool exclude, const QString& chars);
  // True when every character of `s` is acceptable; otherwise beeps once through `host`.
  bool textOk(const QString& s, editFieldHost& host) const;

 private:
  QStringList importantCharactersArray;
  int ub = -1;
  bool excludeTheChr = false;
  QString importantCharactersString;
};

}  // namespace quillet
