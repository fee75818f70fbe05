// The questions the destination list answers: names by flag, availability and order, and the
// subnet test. None of them changes the list.
#include <algorithm>

#include "core/betaStuff.h"
#include "directory/XJdestinationList.h"
#include "directory/destinationStuff.h"

namespace quillet {

namespace {

// Tells whether two names are the same with letter case aside, so excluding "b" also leaves out a
// record named "B".
bool sameText(const QString& a, const QString& b) {
  return QString::compare(a, b, Qt::CaseInsensitive) == 0;
}

// "First names Last" sorts as "Last%First names": a name without a comma whose last blank has
// something after it. Any other name sorts by its whole text.
QString lastNameKey(const QString& name) {
  // "Smith, John" already begins with the last name, so it is kept whole.
  if (name.contains(QLatin1Char(','))) return name;
  const qsizetype blank = name.lastIndexOf(QLatin1Char(' '));
  if (blank < 0 || blank == name.size() - 1) return name;
  // For "Anne Marie Smith" the last blank is at 10 of 16 characters, which gives "Smith%Anne
  // Marie".
  return name.mid(blank + 1) + QLatin1Char('%') + name.left(blank);
}

}  // namespace

// Shared body of getFlagNamesList and getNotFlagNamesList, which differ only in `wanted`. A record
// must pass each filter in turn, and push puts it at the front, so A, B, C come out as C, B, A.
list XJdestinationList::flagNames(const QString& flag, bool wanted, bool availableOnly,
                                  bool excludeOwnName, bool seenByMeOnly,
                                  const QString& excludeName) {
  list result;
  // Stands before the loop because it holds for both values of `wanted`: with an empty flag the
  // "not" query also gives no names, instead of the whole list.
  if (flag.isEmpty()) return result;
  const QString own = ownName();
  for (int32_t i = 0; i < len(); ++i) {
    auto dest = nthValue(i).as<XJdestination>();
    if (!dest) continue;
    if (destinationStuff::XJNhasNodeFlag(dest->flags, flag) != wanted) continue;
    if (excludeOwnName && sameText(dest->name, own)) continue;
    if (availableOnly && !dest->isAvailable()) continue;
    // A last time of 0 means this peer has not heard from the record directly; it knows it only
    // through others.
    if (seenByMeOnly && dest->lastTimeSeenByMe == 0) continue;
    if (!excludeName.isEmpty() && sameText(dest->name, excludeName)) continue;
    result.push(dest->name);
  }
  return result;
}

list XJdestinationList::getFlagNamesList(const QString& flag, bool availableOnly,
                                         bool excludeOwnName, bool seenByMeOnly,
                                         const QString& excludeName) {
  return flagNames(flag, true, availableOnly, excludeOwnName, seenByMeOnly, excludeName);
}

list XJdestinationList::getProvenServers(bool availableOnly, const QString& excludeName) {
  list result;
  const QString own = ownName();
  for (int32_t i = 0; i < len(); ++i) {
    auto dest = nthValue(i).as<XJdestination>();
    // Goes by isProvenServer, not by the flags alone, and drops the own name unconditionally,
    // where flagNames leaves that to its caller.
    if (!dest || !dest->isProvenServer() || sameText(dest->name, own)) continue;
    if (availableOnly && !dest->isAvailable()) continue;
    if (!excludeName.isEmpty() && sameText(dest->name, excludeName)) continue;
    result.push(dest->name);
  }
  return result;
}

list XJdestinationList::getNotFlagNamesList(const QString& flag, bool availableOnly,
                                            bool excludeOwnName, bool seenByMeOnly,
                                            const QString& excludeName) {
  return flagNames(flag, false, availableOnly, excludeOwnName, seenByMeOnly, excludeName);
}

void XJdestinationList::getAvailableNamesList(list& result, const QString& excludeName,
                                              const QString& excludeFlag, bool excludeOwnName) {
  const QString own = ownName();
  const int32_t count = len();
  for (int32_t i = 0; i < count; ++i) {
    const QString key = nthKey(i);
    auto dest = get(key).as<XJdestination>();
    if (!dest || !dest->isAvailable()) continue;
    // Here an empty flag means no filter, the opposite of flagNames, where it ends the query with
    // nothing.
    if (!excludeFlag.isEmpty() && destinationStuff::XJNhasNodeFlag(dest->flags, excludeFlag))
      continue;
    if (sameText(key, excludeName)) continue;
    if (excludeOwnName && sameText(key, own)) continue;
    // Appends the key, so what the caller already held stays in front and the new names follow in
    // key order.
    result.append(key);
  }
}

void XJdestinationList::getSortedDestinationList(QStringList& names, bool sortByLastName,
                                                 bool excludeOwnName) {
  keysAsStringList(names);
  if (excludeOwnName) {
    const QString own = ownName();
    // Runs over the whole of `names`, so an own name the caller had put in beforehand goes too.
    names.removeIf([&](const QString& name) { return sameText(name, own); });
  }
  if (!sortByLastName) {
    std::stable_sort(names.begin(), names.end(), sortsBefore);
    return;
  }
  // The keys are built once per name here, not again at every comparison of the sort.
  std::vector<std::pair<QString, QString>> keyed;  // sort key, name
  keyed.reserve(names.size());
  for (const QString& name : names) keyed.emplace_back(sortKey(name, true), name);
  // Two names can share a key: "a b" and "b%a" both sort by "b%a". The stable sort then leaves
  // them in the order they had.
  std::stable_sort(keyed.begin(), keyed.end(),
                   [](const auto& a, const auto& b) { return sortsBefore(a.first, b.first); });
  names.clear();
  for (auto& [key, name] : keyed) names << name;
}

QString XJdestinationList::sortKey(const QString& name, bool sortByLastName) {
  return sortByLastName ? lastNameKey(name) : name;
}

// Ascending, letter case aside; names that differ in case only keep a fixed order.
bool XJdestinationList::sortsBefore(const QString& key, const QString& otherKey) {
  const int folded = QString::compare(key, otherKey, Qt::CaseInsensitive);
  // "Ann" and "ann" are equal when folded, so the case-sensitive comparison decides and "Ann"
  // comes first. Identical texts give false both ways, as std::stable_sort requires of its
  // comparison.
  return folded != 0 ? folded < 0 : QString::compare(key, otherKey, Qt::CaseSensitive) < 0;
}

bool XJdestinationList::areAddressesOnSameSubnet(const QString& first, const QString& second) {
  // Calling an empty std::function would throw, so an unset subnetMask is passed on as an empty
  // mask.
  return destinationStuff::sameSubnet(first, second, subnetMask ? subnetMask() : QString());
}

list XJdestinationList::getAllNamesAsList(const QString& exceptName) {
  list result;
  for (int32_t i = 0; i < len(); ++i) {
    const QString key = nthKey(i);
    if (!sameText(key, exceptName)) result.append(key);
  }
  return result;
}

}  // namespace quillet
