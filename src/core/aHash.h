#pragma once
// The in-memory dictionary and the base of the settings stores, the store cache and the message
// record. Keys compare without regard to letter case (Unicode simple case folding), the first
// spelling of a key is kept, and the index follows the order in which keys were first set; see
// Dictionary for the costs.
//
// Subclasses override what they need; keysAsStringList and nthValue go through the object's own
// len, nthKey and get, so overrides are honoured, while nthPair reads theHash directly.
#include <memory>

#include "core/Dictionary.h"
#include "core/hash.h"

namespace quillet {

class aHash : public hash {
 public:
  aHash() = default;
  ~aHash() override = default;

  variant get(const QString& key) override;
  void set(const QString& key, const variant& value) override;
  int32_t len() override;
  QString nthKey(int32_t index) override;
  void delete_(const QString& key) override;  // `delete` of old
  void clear() override;
  bool defined(const QString& key) override;
  void keysAsStringList(QStringList& keys) override;
  variant nthValue(int32_t index) override;
  void nthPair(int32_t index, QString& key, variant& value) override;

  // Starts over with a new, empty dictionary. The constructor leaves theHash empty already; a
  // subclass whose own init does more calls it from its constructor.
  virtual void init();
  // A plain aHash (whatever this object's class) with the same pairs; values are shared, so a
  // record changed through the clone is changed here too.
  virtual std::unique_ptr<aHash> clone();

  Dictionary theHash;  // the pairs; public so that subclasses reach them
};

}  // namespace quillet
