#pragma once
#include <cstdint>

namespace quillet {

// Ticks: sixtieths of a second from a monotonic clock started with the program. They measure
// waits and time-outs only; wall-clock changes never move them. Code that waits on ticks takes
// a tickClock so that tests can drive time by hand.
class tickClock {
 public:
  virtual ~tickClock() = default;
  virtual int64_t ticks() const = 0;

  static constexpr int64_t perSecond = 60;
  // The program's clock.
  static const tickClock& monotonic();
  // Ticks in `milliseconds`, rounded up, so that a wait of that many ticks is never shorter.
  static int64_t fromMilliseconds(int64_t milliseconds);
  // Milliseconds in `ticks`, rounded up.
  static int64_t toMilliseconds(int64_t ticks);
};

}  // namespace quillet
