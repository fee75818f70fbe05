#pragma once
// What all receive connections together may hold in memory outside bundles: the values of
// messages still arriving, and pieces (a line, a value, a cipher block) not yet complete. Every
// value but a bundle stays in memory until its message is complete, so the connections share
// one cap: a connection that would take the total past it is refused, and what it held counts
// until it ends. Honest peers send small values and blocks; many of them at once fit.
// Event-loop thread only.
#include <cstdint>

namespace quillet {

class receiveMemoryBudget {
 public:
  static constexpr int64_t defaultCap = int64_t{256} * 1024 * 1024;

  explicit receiveMemoryBudget(int64_t cap = defaultCap) : cap(cap) {}
  receiveMemoryBudget(const receiveMemoryBudget&) = delete;
  receiveMemoryBudget& operator=(const receiveMemoryBudget&) = delete;

  // One holder's share goes from `held` to `wanted`: false, and nothing changed, when that
  // would take the total past the cap. Less is always granted.
  bool resize(int64_t& held, int64_t wanted);
  // The holder lets go of all it held.
  void release(int64_t& held) { resize(held, 0); }

  int64_t total() const { return inUse; }

  const int64_t cap;

 private:
  int64_t inUse = 0;
};

}  // namespace quillet
