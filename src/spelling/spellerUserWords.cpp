#include "spelling/spellerUserWords.h"

namespace quillet {

bool spellerUserWords::contains(QStringView word) const {
  return !members.isEmpty() && folded.contains(word.toString().toCaseFolded());
}

void spellerUserWords::insert(const QString& word) {
  const QString key = word.toCaseFolded();
  if (folded.contains(key)) return;
  folded.insert(key);
  members.append(word);
}

void spellerUserWords::remove(QStringView word) {
  const QString key = word.toString().toCaseFolded();
  if (!folded.remove(key)) return;
  members.removeIf([&key](const QString& m) { return m.toCaseFolded() == key; });
}

}  // namespace quillet
