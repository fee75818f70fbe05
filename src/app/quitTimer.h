#pragma once
// Finishes a quit that waits for the good-bye sends: every 33 ms it looks at the send queue, and
// once the queue is empty or 150 ticks (2.5 s) have passed since it was made it runs its action
// (the final clean-up and the end of the program) once.
#include <QTimer>
#include <cstdint>
#include <functional>

namespace quillet {

class tickClock;

class quitTimer : public QTimer {
 public:
  // The longest it waits: 2.5 s.
  static constexpr int64_t waitTicks = 150;

  quitTimer(const tickClock& clock, std::function<int32_t()> sendQueueCount,
            std::function<void()> finish);

  void Event_Action();

 protected:
  int64_t endTicks;

 private:
  const tickClock& clock;
  std::function<int32_t()> sendQueueCount;
  std::function<void()> finish;
};

}  // namespace quillet
