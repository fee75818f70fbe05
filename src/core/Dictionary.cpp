#include "core/Dictionary.h"

#include "core/exceptions.h"

namespace quillet {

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
