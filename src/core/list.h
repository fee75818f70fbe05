#pragma once
// The ordered sequence of values the whole system passes around: names, destinations, clients,
// undo steps. Index 0 is the front, ubound() the back. push and pop work at the front, append
// and shift at the back: push with pop is a stack, append with pop a queue. Elements are held,
// not copied (records are shared). An index outside the list throws OutOfBoundsException; pop
// and shift of an empty list give nil.
#include <cstdint>
#include <deque>

#include "core/variant.h"

namespace quillet {

class list {
 public:
  int32_t len() const { return static_cast<int32_t>(a.size()); }
  int32_t ubound() const { return len() - 1; }
  void append(const variant& value) { a.push_back(value); }
  // `index` may be len() to add at the back.
  void insert(int32_t index, const variant& value);
  void remove(int32_t index);
  const variant& get(int32_t index) const;
  void set(int32_t index, const variant& value);
  void clear() { a.clear(); }
  // Makes `upper` the highest index: upper + 1 elements, new places nil; -1 empties.
  void setSize(int32_t upper);
  void push(const variant& value) { a.push_front(value); }
  variant pop();
  variant shift();
  // Appends the elements `other` holds now (so a list appended to itself doubles once).
  void appendList(const list& other);

  std::deque<variant> a;  // the elements, front first

 private:
  void check(int32_t index, int32_t limit) const;
};

}  // namespace quillet
