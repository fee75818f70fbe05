#include "directory/CoreDeletedNames.h"

namespace quillet {

CoreDeletedNames::CoreDeletedNames(const QString& file) : fileHash(file, QStringLiteral("prefs")) {
  load();
}

void CoreDeletedNames::addName(const QString& name, double time) {
  if (defined(name) && get(name).toDouble() >= time) return;
  set(name, time);
  save();
}

void CoreDeletedNames::removeName(const QString& name) {
  if (!defined(name)) return;
  delete_(name);
  save();
}

}  // namespace quillet
