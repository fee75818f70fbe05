#pragma once
// The watchdog of an established send connection: every checkPeriod it looks at how long ago the
// connection last made send progress, and aborts it once that is more than abortAfterTicks (120 s;
// the abort thus comes between 120 and 130 s after the last progress). The clock is injected so
// tests can drive time; Event_Action is the check itself.
#include <QString>
#include <QTimer>
#include <chrono>
#include <memory>

#include "core/tickClock.h"

namespace quillet {

class XJsendConn;

class sendProgressTimer {
 public:
  static constexpr std::chrono::milliseconds checkPeriod{10000};
  static constexpr int64_t abortAfterTicks = 7200;

  // Starts checking at once; `owner` must outlive the watchdog.
  sendProgressTimer(XJsendConn& owner, const QString& label, const tickClock& clock);
  ~sendProgressTimer();
  sendProgressTimer(const sendProgressTimer&) = delete;
  sendProgressTimer& operator=(const sendProgressTimer&) = delete;

  // The connection made send progress now.
  void sendProgressFired();
  // One check: aborts the owner (and stops) when no progress came for too long.
  void Event_Action();
  // Stops checking for good.
  void stop();
  bool isActive() const;

  int64_t lastFired = 0;  // ticks at the last progress, or at the watchdog's making
  QString label;

 private:
  XJsendConn& sendConnOwner;
  const tickClock& clock;
  // Deleted through the event loop: the watchdog may end inside its own timer's signal.
  std::unique_ptr<QTimer, void (*)(QTimer*)> timer;
};

}  // namespace quillet
