#pragma once

namespace quillet {

// Reacts to the computer sleeping and waking.
class SleepHandler {
 public:
  virtual ~SleepHandler() = default;
  // The computer has woken: networking starts again.
  virtual void wakeFromSleep() = 0;
  virtual void prepareForSleep() = 0;
};

}  // namespace quillet
