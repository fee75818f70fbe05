/*
 * Runs the well's deleteAfterDrag from a repeating timer, checking the deadline only after each
 * pass, so the last tick still retires entries.
 */
#include "mainwindow/attachmentCleanupTimer.h"

#include "core/betaStuff.h"
#include "core/tickClock.h"
#include "mainwindow/XJattachmentWellHandler.h"

namespace quillet {

attachmentCleanupTimer::attachmentCleanupTimer(XJattachmentWellHandler* handler,
                                               const tickClock& clock)
    : handler(handler), endTicks(clock.ticks() + life), clock(clock) {
  timer.setInterval(period);
  QObject::connect(&timer, &QTimer::timeout, &timer,
                   betaStuff::guardedSlot([this] { Event_Action(); }));
  timer.start();
}

void attachmentCleanupTimer::Event_Action() {
  // A null handler counts as nothing retired, leaving the deadline to stop the timer.
  const bool allRetired = handler && handler->deleteAfterDrag();
  // Made at tick 100, endTicks is 3700: a pass at 3700 keeps the timer running, one at 3701 stops
  // it.
  if (allRetired || clock.ticks() > endTicks) timer.stop();
}

}  // namespace quillet
