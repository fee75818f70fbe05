#pragma once
// For tests: a tick clock moved by hand.
#include "core/tickClock.h"

namespace quillet {

class fakeTickClock : public tickClock {
 public:
  int64_t ticks() const override { return now; }
  void advanceSeconds(double seconds) { now += int64_t(seconds * perSecond); }
  int64_t now = 1000;
};

}  // namespace quillet
