#pragma once
// The interface of every string-keyed dictionary of the system: the in-memory aHash, the
// settings stores, the one-file-per-key store and its cache, the message record. Code that only
// reads or copies a dictionary works through this alone.
//
// The operations keep their order of old; `delete` is a C++ keyword and is spelled `delete_`.
// Indexes count from 0 to len() - 1 and an index outside throws OutOfBoundsException. A missing
// key reads as nil and deleting it does nothing. A key set to nil is present and counts.
// Operations are not const: a store may load or cache on a read.
#include <QString>
#include <QStringList>
#include <cstdint>

#include "core/variant.h"

namespace quillet {

class hash {
 public:
  virtual ~hash() = default;

  virtual variant get(const QString& key) = 0;
  // get, telling a value that could not be read (from a disk, say) from a key that is not held:
  // false then, with `value` nil; true otherwise. A store in memory always reads.
  virtual bool tryGet(const QString& key, variant& value) {
    value = get(key);
    return true;
  }
  virtual void set(const QString& key, const variant& value) = 0;
  virtual int32_t len() = 0;
  virtual QString nthKey(int32_t index) = 0;
  virtual void delete_(const QString& key) = 0;
  virtual void clear() = 0;
  virtual bool defined(const QString& key) = 0;
  // Appends every key, in index order, to `keys` (which is not emptied first).
  virtual void keysAsStringList(QStringList& keys) = 0;
  virtual variant nthValue(int32_t index) = 0;
  virtual void nthPair(int32_t index, QString& key, variant& value) = 0;
};

}  // namespace quillet
