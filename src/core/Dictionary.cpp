#include "core/Dictionary.h"

#include "core/exceptions.h"

namespace quillet {

// Unicode simple case folding. Nearly every key is ASCII (identifiers, setting names, user
// names), where folding is lower-casing A to Z; Qt's general folding costs a table look-up per
// character, and every look-up in a dictionary folds its key first.
QString Dictionary::fold(const QString& key) {
  const auto* p = reinterpret_cast<const char16_t*>(key.constData());
  const qsizetype n = key.size();
  qsizetype firstCapital = n;
  for (qsizetype i = 0; i < n; ++i) {
    if (p[i] >= 0x80) return key.toCaseFolded();
    if (firstCapital == n && p[i] >= u'A' && p[i] <= u'Z') firstCapital = i;
  }
  if (firstCapital == n) return key;
  QString folded = key;
  char16_t* q = reinterpret_cast<char16_t*>(folded.data());
  for (qsizetype i = firstCapital; i < n; ++i)
    if (q[i] >= u'A' && q[i] <= u'Z') q[i] = static_cast<char16_t>(q[i] + (u'a' - u'A'));
  return folded;
}

bool Dictionary::HasKey(const QString& key) const { return where_.contains(fold(key)); }

const variant& Dictionary::Value(const QString& key) const {
  auto it = where_.constFind(fold(key));
  if (it == where_.cend()) throw KeyNotFoundException("Dictionary key not found");
  return slots_[*it].value;
}

variant Dictionary::lookup(const QString& key) const {
  auto it = where_.constFind(fold(key));
  return it == where_.cend() ? variant() : slots_[*it].value;
}

void Dictionary::set(const QString& key, const variant& value) {
  QString folded = fold(key);
  auto it = where_.find(folded);
  if (it != where_.end()) {
    slots_[*it].value = value;
    return;
  }
  qsizetype slot;
  if (gapLen_ > 0 && gapStart_ + gapLen_ == static_cast<qsizetype>(slots_.size())) {
    slot = gapStart_++;  // the gap is at the end: fill it rather than grow
    --gapLen_;
    slots_[slot] = Entry{key, folded, value};
  } else {
    slot = static_cast<qsizetype>(slots_.size());
    slots_.push_back(Entry{key, folded, value});
  }
  where_.insert(folded, slot);
}

bool Dictionary::Remove(const QString& key) {
  auto it = where_.find(fold(key));
  if (it == where_.end()) return false;
  const qsizetype slot = *it;
  moveGapTo(slot < gapStart_ ? slot : slot - gapLen_);  // may move the removed pair itself
  Entry& removed = slots_[gapStart_ + gapLen_];
  where_.remove(removed.folded);
  removed = Entry{};
  ++gapLen_;
  // Keep the empty slots from outgrowing the pairs when removals and additions alternate.
  if (gapLen_ > 32 && gapLen_ > Count()) {
    moveGapTo(Count());
    slots_.resize(Count());
    gapLen_ = 0;
  }
  return true;
}

void Dictionary::reserve(qsizetype count) {
  slots_.reserve(static_cast<size_t>(count + gapLen_));
  where_.reserve(count);
}

void Dictionary::Clear() {
  slots_.clear();
  where_.clear();
  gapStart_ = gapLen_ = 0;
}

const QString& Dictionary::Key(qsizetype index) const { return slots_[physical(index)].key; }

const variant& Dictionary::ValueAt(qsizetype index) const { return slots_[physical(index)].value; }

qsizetype Dictionary::physical(qsizetype index) const {
  if (index < 0 || index >= Count()) throw OutOfBoundsException("Dictionary index out of range");
  return index < gapStart_ ? index : index + gapLen_;
}

void Dictionary::moveSlot(qsizetype from, qsizetype to) {
  slots_[to] = std::move(slots_[from]);
  where_[slots_[to].folded] = to;
}

// Makes the gap start at pair `index` by shifting the pairs between its old and new place
// across it.
void Dictionary::moveGapTo(qsizetype index) {
  if (gapLen_ == 0) {
    gapStart_ = index;
    return;
  }
  while (gapStart_ > index) {
    --gapStart_;
    moveSlot(gapStart_, gapStart_ + gapLen_);
  }
  while (gapStart_ < index) {
    moveSlot(gapStart_ + gapLen_, gapStart_);
    ++gapStart_;
  }
}

}  // namespace quillet
