/*
 * Adds saving to the hash of fileHash: the constructor loads the file, and each change is written
 * before the call returns.
 */
#include "directory/corePrivateNotes.h"

namespace quillet {

corePrivateNotes::corePrivateNotes(const QString& file) : fileHash(file, QStringLiteral("prefs")) {
  load();
}

void corePrivateNotes::writeNote(const QString& name, const QString& note) {
  set(name, note);
  save();
}

void corePrivateNotes::deleteName(const QString& name) { deleteNames({name}); }

void corePrivateNotes::deleteNames(const QStringList& names) {
  bool changed = false;
  for (const QString& name : names) {
    // A name listed twice is skipped the second time, its note being gone.
    if (!defined(name)) continue;
    delete_(name);
    changed = true;
  }
  if (changed) save();
}

}  // namespace quillet
