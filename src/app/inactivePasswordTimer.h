#pragma once
// Locks the program when the user has not used it for "passTime" minutes while the identity's
// "onInactive" is on. The count starts at the last activity: doReset, which the menu handlers
// and the windows' commands call, and every key press and mouse use in any of the program's
// windows, which the timer sees through an application-wide event filter. It looks every 10 s,
// so the lock comes between "passTime" minutes and 10 s later; after locking it stays off until
// the next activity.
//
// Times are ticks of an injected clock. Main thread only.
#include <QObject>
#include <QTimer>

#include "core/hash.h"
#include "core/tickClock.h"

namespace quillet {

class idleLockHost;

class inactivePasswordTimer : public QObject {
 public:
  // Off, period 10000 ms. Watches the application's input events when an application exists.
  explicit inactivePasswordTimer(idleLockHost& host,
                                 const tickClock& clock = tickClock::monotonic());
  ~inactivePasswordTimer() override;

  // Takes "passTime" (minutes) and "onInactive" from the identity store, then doReset.
  void update(hash& identity);
  // The user is active now: the count starts again (on only while the idle lock is wanted).
  void doReset();
  // doReset with the beat started anew: the first look comes a whole period from now.
  void restart();
  void stopMe();
  // One look: locks when more than the waiting time has passed since the last activity.
  void Event_Action();

  bool isRunning() const { return timer.isActive(); }
  int periodMilliseconds() const { return timer.interval(); }
  int millisecondsToNextLook() const { return timer.remainingTime(); }

  double timeSinceActive = 0;  // ticks of the last activity; 0 while off
  double timeToWait = 0;       // ticks
  bool usePassWhenInactive = false;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  idleLockHost& host;
  const tickClock& clock;
  QTimer timer;
};

}  // namespace quillet
