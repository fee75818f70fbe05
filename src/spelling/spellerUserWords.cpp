#include "spelling/spellerUserWords.h"

#include <iterator>

namespace quillet {

bool spellerUserWords::contains(QStringView word) const {
  if (members.isEmpty()) return false;
  // Checking runs once a word as the person types: a short ASCII word is folded (lowered) in
  // place and looked up without a copy on the heap.
  char16_t lowered[64];
  if (word.size() <= qsizetype(std::size(lowered))) {
    char16_t any = 0;
    for (qsizetype i = 0; i < word.size(); ++i) {
      const char16_t u = word[i].unicode();
      any |= u;
      lowered[i] = (u >= u'A' && u <= u'Z') ? char16_t(u - u'A' + u'a') : u;
    }
    if (any < 0x80)
      return folded.contains(
          QString::fromRawData(reinterpret_cast<const QChar*>(lowered), word.size()));
  }
  return folded.contains(word.toString().toCaseFolded());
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
