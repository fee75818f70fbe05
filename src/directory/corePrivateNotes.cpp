#include "directory/corePrivateNotes.h"

namespace quillet {

corePrivateNotes::corePrivateNotes(const QString& file) : fileHash(file, QStringLiteral("prefs")) {
  load();
}

void corePrivateNotes::writeNote(const QString& name, const QString& note) {
  set(name, note);
  save();
}

void corePrivateNotes::deleteName(const QString& name) {
  if (!defined(name)) return;
  delete_(name);
  save();
}

}  // namespace quillet
