#include "core/storedHash.h"

#include "core/betaStuff.h"
#include "core/exceptions.h"

namespace quillet {

storedHash::storedHash(std::shared_ptr<fHash> store_, const QString& root_) : root(root_) {
  betaStuff::guarded([&] { storedHash::setStore(std::move(store_)); });
}

fHash& storedHash::theStore() const {
  if (!store) throw NilObjectException("storedHash has no store");
  return *store;
}

variant storedHash::get(const QString& key) {
  variant value;
  tryGet(key, value);
  return value;
}

bool storedHash::tryGet(const QString& key, variant& value) {
  value = variant();
  return betaStuff::guarded(betaStuff::failWith(false), [&] {
    if (theHash.HasKey(key)) {
      value = theHash.Value(key);
      return true;
    }
    fHash& source = theStore();
    // The cache's first miss: a walk will bring in every stored key, so make room for them at
    // once rather than moving the cache again and again as it grows.
    if (theHash.Count() == 0) theHash.reserve(source.len());
    if (!source.tryGet(key, value)) return false;  // not kept: the next read tries the disk
    theHash.set(key, value);  // a miss too, so that asking again costs nothing
    return true;
  });
}

void storedHash::set(const QString& key, const variant& value) { trySet(key, value); }

QString storedHash::trySet(const QString& key, const variant& value) {
  QString why = QStringLiteral("unexpected error");
  betaStuff::guarded(
      [&] {
        fHash& target = theStore();
        theHash.set(key, value);
        why = target.trySet(key, value);
        // The cache must not answer with a value the disk does not hold.
        if (!why.isEmpty()) theHash.Remove(key);
      },
      key);
  return why;
}

int32_t storedHash::len() {
  return betaStuff::guarded(betaStuff::failWith(0), [&] { return theStore().len(); });
}

QString storedHash::nthKey(int32_t index) {
  return betaStuff::guarded(betaStuff::failWith(QString()),
                            [&] { return theStore().nthKey(index); });
}

void storedHash::delete_(const QString& key) {
  betaStuff::guarded([&] {
    fHash& target = theStore();
    theHash.Remove(key);
    target.delete_(key);
  });
}

void storedHash::clear() {
  betaStuff::guarded([&] {
    theHash.Clear();
    theStore().clear();
  });
}

bool storedHash::defined(const QString& key) {
  return betaStuff::guarded(betaStuff::failWith(false), [&] { return theStore().defined(key); });
}

void storedHash::nthPair(int32_t index, QString& key, variant& value) {
  betaStuff::guarded([&] {
    key = nthKey(index);
    value = get(key);
  });
}

void storedHash::setStore(std::shared_ptr<fHash> store_) {
  store = std::move(store_);
  theHash.Clear();
}

void storedHash::clearCache() {
  betaStuff::guarded([&] { theHash.Clear(); });
}

void storedHash::deleteCache(const QString& key) {
  betaStuff::guarded([&] { theHash.Remove(key); });
}

}  // namespace quillet
