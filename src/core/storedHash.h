#pragma once
// An in-memory cache in front of a one-file-per-key store: reads fill the cache from the store,
// writes go to both. The messenger reaches its envelopes through one, and the envelope walk goes
// over its keys.
//
// The keys are always the store's: len, nthKey and defined answer from the store's index, never
// from the cache, so a walk lists exactly the stored keys whatever has been read. The cache only
// saves reading files: a value once read or written is answered from memory, and so is a key
// looked up while absent (nil), but not one whose read failed. The cache is never trimmed on its own; it shrinks only through
// delete_, deleteCache, clearCache, clear and setStore. A key written to the store behind the
// cache's back keeps its cached value here until deleteCache, clearCache or setStore.
//
// A write the store refuses (an unsafe key, a full disk) leaves the key out of the cache, so the
// next read gives what the disk holds. With no store set, every operation reports to
// betaStuff::betaException (a caller's bug). Unexpected errors are reported with the place texts
// "storedHash.get", "storedHash.set:<key>" and so on.
#include <memory>

#include "core/aHash.h"
#include "core/fHash.h"

namespace quillet {

class storedHash : public aHash {
 public:
  // An empty cache over `store`. `root` is a name for the cache that nothing reads.
  explicit storedHash(std::shared_ptr<fHash> store, const QString& root = QStringLiteral("_"));

  variant get(const QString& key) override;
  // get, telling a value the store could not read from a key it does not hold (fHash::tryGet);
  // a read that failed is not cached.
  bool tryGet(const QString& key, variant& value) override;
  void set(const QString& key, const variant& value) override;
  int32_t len() override;
  QString nthKey(int32_t index) override;
  void delete_(const QString& key) override;
  // Empties the cache and deletes every entry of the store.
  void clear() override;
  bool defined(const QString& key) override;
  void nthPair(int32_t index, QString& key, variant& value) override;

  // Puts `store` behind the cache and empties the cache.
  virtual void setStore(std::shared_ptr<fHash> store);
  // Empties the cache; the store is not touched.
  virtual void clearCache();
  // Forgets one key's cached value (a key not cached is no error); the store is not touched.
  virtual void deleteCache(const QString& key);

  // set with the outcome as a value: the empty text on success, else the store's reason.
  QString trySet(const QString& key, const variant& value);

  const std::shared_ptr<fHash>& getStore() const { return store; }

 protected:
  std::shared_ptr<fHash> store;
  QString root;

 private:
  fHash& theStore() const;
};

}  // namespace quillet
