// GCC 12 at -O2 warns that a moved std::variant holding a QString "may be used uninitialized" in
// the deque's insert and pop paths; it is a known false positive of that compiler. The pragma
// stands before the includes because the warning is raised inside the standard headers.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

#include "core/list.h"

#include <algorithm>

#include "core/exceptions.h"

namespace quillet {

void list::check(int32_t index, int32_t limit) const {
  if (index < 0 || index > limit) throw OutOfBoundsException("list index out of range");
}

void list::insert(int32_t index, const variant& value) {
  check(index, len());
  a.insert(a.begin() + index, value);
}

void list::remove(int32_t index) {
  check(index, ubound());
  a.erase(a.begin() + index);
}

const variant& list::get(int32_t index) const {
  check(index, ubound());
  return a[index];
}

void list::set(int32_t index, const variant& value) {
  check(index, ubound());
  a[index] = value;
}

void list::setSize(int32_t upper) { a.resize(static_cast<size_t>(std::max(upper + 1, 0))); }

variant list::pop() {
  if (a.empty()) return {};
  variant front = std::move(a.front());
  a.pop_front();
  return front;
}

variant list::shift() {
  if (a.empty()) return {};
  variant back = std::move(a.back());
  a.pop_back();
  return back;
}

void list::appendList(const list& other) {
  const int32_t n = other.len();
  for (int32_t i = 0; i < n; ++i) append(other.a[i]);
}

}  // namespace quillet
