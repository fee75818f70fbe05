#include "core/tickClock.h"

#include <chrono>

namespace quillet {

namespace {

using clock = std::chrono::steady_clock;
using tick = std::chrono::duration<int64_t, std::ratio<1, tickClock::perSecond>>;

clock::time_point programStart() {
  static const clock::time_point start = clock::now();
  return start;
}
// Taken during start-up, so that tick 0 is the start of the program rather than its first use.
[[maybe_unused]] const clock::time_point startedAt = programStart();

class steadyTickClock : public tickClock {
 public:
  int64_t ticks() const override {
    return std::chrono::duration_cast<tick>(clock::now() - programStart()).count();
  }
};

}  // namespace

const tickClock& tickClock::monotonic() {
  static const steadyTickClock theClock;
  return theClock;
}

int64_t tickClock::fromMilliseconds(int64_t milliseconds) {
  return (milliseconds * perSecond + 999) / 1000;
}

int64_t tickClock::toMilliseconds(int64_t ticks) {
  return (ticks * 1000 + perSecond - 1) / perSecond;
}

}  // namespace quillet
