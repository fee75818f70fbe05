/*
 * Polls the send queue against a tick deadline, starting by itself on construction.
 */
#include "app/quitTimer.h"

#include "core/betaStuff.h"
#include "core/tickClock.h"

namespace quillet {

quitTimer::quitTimer(const tickClock& c, std::function<int32_t()> count, std::function<void()> done)
    : endTicks(c.ticks() + waitTicks),
      clock(c),
      sendQueueCount(std::move(count)),
      finish(std::move(done)) {
  setInterval(33);
  setSingleShot(false);
  connect(this, &QTimer::timeout, this, betaStuff::guardedSlot([this] { Event_Action(); }));
  start();
}

void quitTimer::Event_Action() {
  // Made at tick 1000 with sends left, it still waits at 1150 and finishes at 1151.
  if (sendQueueCount() > 0 && endTicks >= clock.ticks()) return;
  // Stopped first, so an event loop run inside finish cannot fire it again.
  stop();
  finish();
}

}  // namespace quillet
