#pragma once
// Functions that work on any dictionary through the hash interface alone.
//
// The hash text: each pair as two lines, the key unchanged (keys never hold CR LF and are not
// escaped), CR LF, then the value's typed line and CR LF (SerializableStuff::serializeToString),
// in index order. An empty dictionary is the empty text. The settings files are such texts.
#include <QString>

#include "core/hash.h"

namespace quillet {

// What addHashKeysToListBox needs of a list box; a window adapts its own list to it.
class listBoxRows {
 public:
  virtual ~listBoxRows() = default;
  virtual void AddRow(const QString& text) = 0;
  // Orders the rows by the box's own sort column, when it has one.
  virtual void Sort() = 0;
};

namespace hashStuff {

// Sets every pair of `source` in `target` (which is not emptied first); records are shared.
void copyHash(hash& source, hash& target);

// Adds one row per key of `source`, sorted without regard to letter case, then asks the box to
// sort. The box is not emptied first.
void addHashKeysToListBox(hash& source, listBoxRows& box);

// The hash text of `source`.
QString serializeHash(hash& source);

// Reads a hash text into `target` (which is not emptied first). A pair whose value line is empty,
// invalid or a record that cannot be made is skipped; text after the last CR LF is ignored.
// False when there was such text: the text ends inside a pair, as a file cut short does.
bool unserializeHash(hash& target, const QString& text);

}  // namespace hashStuff
}  // namespace quillet
