#pragma once
// The names deleted from the destination list, each with the time of its deletion (total
// seconds), so that older news of a peer does not bring its name back. Every change is saved at
// once; the file is the settings text of fileHash, a deletion time as a typed whole number of
// seconds.
#include <QStringList>

#include "core/fileHash.h"

namespace quillet {

class CoreDeletedNames : public fileHash {
 public:
  // Loads `file`; a missing file is an empty store until the first change writes it.
  explicit CoreDeletedNames(const QString& file);

  // Records `time` for `name` unless a time as late or later is recorded: the latest wins. Saves
  // only when something changed.
  virtual void addName(const QString& name, double time);
  // The same for each of `names`, with one save for them all: deleting a whole office rewrites
  // the file once, not once a name.
  void addNames(const QStringList& names, double time);
  // Forgets `name`; saves only when it was recorded.
  virtual void removeName(const QString& name);
};

}  // namespace quillet
