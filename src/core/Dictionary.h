#pragma once
// The string-keyed dictionary under aHash, the factory registry's neighbours and the delimited
// key/value texts. Keys compare by Unicode simple case folding ("Key" and "KEY" are one key);
// the spelling under which a key was first set is the one kept. Pairs are indexed 0 to
// Count() - 1 in the order their keys were first set; replacing a value keeps the place and
// removing a pair closes the gap.
//
// Cost: HasKey, Value, set and Key(index) are O(1) (set amortised). Remove moves a gap to the
// removed place, costing the distance from the previous removal, so a walk that removes many
// pairs in index order (either way) stays linear; removals at random places cost O(n) each.
#include <QHash>
#include <QString>
#include <vector>

#include "core/variant.h"

namespace quillet {

class Dictionary {
 public:
  // The form under which keys are compared: Unicode simple case folding, fast for ASCII. Tables
  // keyed the same way elsewhere use it too.
  static QString fold(const QString& key);

  bool HasKey(const QString& key) const;
  // The value under `key`; throws KeyNotFoundException when it is missing.
  const variant& Value(const QString& key) const;
  // The value under `key`, or nil when it is missing.
  variant lookup(const QString& key) const;
  // Stores `value` under `key`, replacing an earlier value in place.
  void set(const QString& key, const variant& value);
  // Removes the pair; true when there was one.
  bool Remove(const QString& key);
  void Clear();
  // Makes room for `count` pairs in all, so that filling a large dictionary does not move it.
  void reserve(qsizetype count);
  qsizetype Count() const { return static_cast<qsizetype>(slots_.size()) - gapLen_; }
  // The key and value at `index`; throw OutOfBoundsException outside 0 to Count() - 1.
  const QString& Key(qsizetype index) const;
  const variant& ValueAt(qsizetype index) const;

 private:
  struct Entry {
    QString key;
    QString folded;
    variant value;
  };

  qsizetype physical(qsizetype index) const;
  void moveGapTo(qsizetype index);
  void moveSlot(qsizetype from, qsizetype to);

  // The pairs in index order with one run of empty slots, the gap, at gapStart_.
  std::vector<Entry> slots_;
  qsizetype gapStart_ = 0;
  qsizetype gapLen_ = 0;
  QHash<QString, qsizetype> where_;  // folded key -> slot
};

}  // namespace quillet
