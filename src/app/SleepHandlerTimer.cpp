/*
 * Looks at the wall clock on a repeating timer, takes too long a gap for a sleep, and restarts the
 * host's networking in two steps: the close at once, the rest from starterGo().
 */
#include "app/SleepHandlerTimer.h"

#include "app/sleepHost.h"
#include "core/betaStuff.h"
#include "core/dateUtilities.h"
#include "transport/XJstuff.h"

namespace quillet {

SleepHandlerTimer::SleepHandlerTimer(sleepHost& host, wallClock clock)
    : host(host), now(clock ? std::move(clock) : wallClock(&dateUtilities::nowTotalSeconds)) {
  lastTime = now();
  timer.setInterval(60000);
  QObject::connect(&timer, &QTimer::timeout, this,
                   betaStuff::guardedSlot([this] { Event_Action(); }));
  timer.start();
}

void SleepHandlerTimer::Event_Action() {
  const double current = now();
  if (current - lastTime > jumpSeconds) wakeFromSleep();
  // Moved on at each look, backward too, so a gap is counted once.
  lastTime = current;
}

void SleepHandlerTimer::wakeFromSleep() {
  XJstuff::XJNlog(6, QStringLiteral("SleepHandlerTimer"), QStringLiteral("waking from sleep"));
  host.serverClose();
  lookupStarter.start(restartDelay, this);
}

void SleepHandlerTimer::starterGo() {
  host.serverStartListening();
  // Set before the scan begins, since it concerns that scan's end.
  host.setStartBonjourAfterScan(true);
  host.scanNetwork();
}

}  // namespace quillet
