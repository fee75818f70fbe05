/*
 * Treats a list as strings through each element's toString, so a number and its digits count as
 * the same text. Searching, membership and removal share one front-to-back scan, while duplicate
 * removal and similarity use keyed lookups.
 */
#include "core/listUtilities.h"

#include <QSet>

#include "core/Dictionary.h"
#include "core/stringUtilities.h"

namespace quillet::listUtilities {

QString joinList(const list* items, const QString& separator) {
  return items ? joinList(*items, separator) : QString();
}

QString joinList(const list& items, const QString& separator) {
  QString text;
  for (int32_t i = 0; i < items.len(); ++i) {
    if (i > 0) text += separator;
    text += items.a[i].toString();
  }
  return text;
}

list splitList(const QString& text, const QString& separator) {
  list pieces;
  const QString rest = stringUtilities::forEachPiece(
      text, separator, Qt::CaseInsensitive, [&](const QString& piece) { pieces.append(piece); });
  // The rest is what follows the last separator: "a," leaves none and gives one piece, "a,b" still
  // needs its "b" added.
  if (!rest.isEmpty()) pieces.append(rest);
  return pieces;
}

int32_t findInStringList(const QString& text, const list& items) {
  for (int32_t i = 0; i < items.len(); ++i)
    if (items.a[i].toString().compare(text, Qt::CaseInsensitive) == 0) return i;
  return -1;
}

bool inStringList(const QString& text, const list& items) {
  return findInStringList(text, items) >= 0;
}

bool removeFromStringList(const QString& text, list& items) {
  const int32_t at = findInStringList(text, items);
  if (at < 0) return false;
  items.remove(at);
  return true;
}

void stringListRemoveDuplicates(list& items) {
  Dictionary seen;  // the dictionary's key rule decides what counts as the same text
  for (const variant& item : items.a) {
    const QString text = item.toString();
    // A later "B" leaves the entry made for "b" untouched.
    if (!seen.HasKey(text)) seen.set(text, true);
  }
  // `seen` already holds the texts, so the list can be emptied first; a number 3 returns as "3".
  items.clear();
  for (qsizetype i = 0; i < seen.Count(); ++i) items.append(seen.Key(i));
}

bool listsSimilar(const list& first, const list& second) {
  if (first.len() != second.len()) return false;
  QSet<QString> names;
  // Equal lengths do not make this symmetric: {x, x} against {x, y} passes, but swapped it fails
  // on y.
  for (const variant& item : second.a) names.insert(item.toString().toCaseFolded());
  for (const variant& item : first.a)
    if (!names.contains(item.toString().toCaseFolded())) return false;
  return true;
}

}  // namespace quillet::listUtilities
