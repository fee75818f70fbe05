/*
 * Keeps deletion times by name in a settings file, comparing before it writes so that a call
 * without effect leaves the file alone.
 */
#include "directory/CoreDeletedNames.h"

namespace quillet {

CoreDeletedNames::CoreDeletedNames(const QString& file) : fileHash(file, QStringLiteral("prefs")) {
  load();
}

void CoreDeletedNames::addName(const QString& name, double time) { addNames({name}, time); }

void CoreDeletedNames::addNames(const QStringList& names, double time) {
  bool changed = false;
  for (const QString& name : names) {
    // An equal time is skipped too, so repeating a deletion writes nothing.
    if (defined(name) && get(name).toDouble() >= time) continue;
    set(name, time);
    changed = true;
  }
  if (changed) save();
}

void CoreDeletedNames::removeName(const QString& name) {
  if (!defined(name)) return;
  delete_(name);
  save();
}

}  // namespace quillet
