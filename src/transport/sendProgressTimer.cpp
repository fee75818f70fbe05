/*
 * Compares the tick clock with the last progress at each timeout and, past the limit, stops itself
 * and aborts the connection. Progress only moves the stored time; it does not restart the timer.
 */
#include "transport/sendProgressTimer.h"

#include "core/betaStuff.h"
#include "transport/XJsendConn.h"

namespace quillet {

sendProgressTimer::sendProgressTimer(XJsendConn& owner, const QString& theLabel,
                                     const tickClock& theClock)
    : lastFired(theClock.ticks()),
      label(theLabel),
      sendConnOwner(owner),
      clock(theClock),
      timer(new QTimer, [](QTimer* t) {
        t->stop();
        // The QTimer outlives the watchdog until the event loop deletes it, so its slot, which
        // holds this, must go now.
        t->disconnect();
        t->deleteLater();
      }) {
  timer->setInterval(checkPeriod);
  QObject::connect(timer.get(), &QTimer::timeout,
                   betaStuff::guardedSlot([this] { Event_Action(); }));
  timer->start();
}

sendProgressTimer::~sendProgressTimer() = default;

void sendProgressTimer::sendProgressFired() { lastFired = clock.ticks(); }

void sendProgressTimer::stop() { timer->stop(); }

bool sendProgressTimer::isActive() const { return timer->isActive(); }

void sendProgressTimer::Event_Action() {
  // Exactly 7200 ticks still passes; 7201 aborts.
  if (clock.ticks() - lastFired <= abortAfterTicks) return;
  timer->stop();
  // The abort may let the connection, and with it this watchdog, go: nothing of this object is
  // touched after it.
  auto keep = sendConnOwner.weak_from_this().lock();
  sendConnOwner.abort();
}

}  // namespace quillet
