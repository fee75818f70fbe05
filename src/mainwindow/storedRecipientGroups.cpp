/*
 * Answers group lookups straight from the store on each call; without a store, both answers are
 * empty.
 */
#include "mainwindow/storedRecipientGroups.h"

#include "core/hash.h"

namespace quillet {

QStringList storedRecipientGroups::groupNames() {
  QStringList names;
  if (store) store->keysAsStringList(names);
  return names;
}

QString storedRecipientGroups::groupMembers(const QString& name) {
  return store ? store->get(name).toString() : QString();
}

}  // namespace quillet
