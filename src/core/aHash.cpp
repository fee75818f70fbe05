/*
 * Passes lookups, changes and indexed reads on to the Dictionary in theHash, and builds the
 * listing of keys and the value at an index from the object's own virtual methods.
 */
#include "core/aHash.h"

#include "core/hashStuff.h"

namespace quillet {

variant aHash::get(const QString& key) { return theHash.lookup(key); }

void aHash::set(const QString& key, const variant& value) { theHash.set(key, value); }

int32_t aHash::len() { return static_cast<int32_t>(theHash.Count()); }

QString aHash::nthKey(int32_t index) { return theHash.Key(index); }

void aHash::delete_(const QString& key) { theHash.Remove(key); }

void aHash::clear() { theHash.Clear(); }

bool aHash::defined(const QString& key) { return theHash.HasKey(key); }

void aHash::keysAsStringList(QStringList& keys) {
  const int32_t n = len();
  // Keys are added behind what the caller's list already holds, so a list of 2 taking 2 keys needs
  // room for 4.
  keys.reserve(keys.size() + n);
  for (int32_t i = 0; i < n; ++i) keys.append(nthKey(i));
}

variant aHash::nthValue(int32_t index) { return get(nthKey(index)); }

void aHash::nthPair(int32_t index, QString& key, variant& value) {
  key = theHash.Key(index);
  value = theHash.ValueAt(index);
}

void aHash::init() { theHash = Dictionary(); }

std::unique_ptr<aHash> aHash::clone() {
  auto copy = std::make_unique<aHash>();
  hashStuff::copyHash(*this, *copy);
  return copy;
}

}  // namespace quillet
