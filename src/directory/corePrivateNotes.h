#pragma once
// The user's private note on each peer, by name; it never leaves this machine. Every change is
// saved at once, in the settings text of fileHash.
#include <QStringList>

#include "core/fileHash.h"

namespace quillet {

class corePrivateNotes : public fileHash {
 public:
  // Loads `file`; a missing file is an empty store until the first change writes it.
  explicit corePrivateNotes(const QString& file);

  // Stores `note` for `name` and saves, also when the note is unchanged.
  virtual void writeNote(const QString& name, const QString& note);
  // Drops the note of `name`; saves only when there was one.
  virtual void deleteName(const QString& name);
  // The same for each of `names`, with one save for them all.
  void deleteNames(const QStringList& names);
};

}  // namespace quillet
