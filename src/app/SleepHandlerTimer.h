#pragma once
// Notices that the computer slept: once a minute it looks at the wall clock, and a gap of more
// than three minutes since its last look means the program did not run meanwhile. Networking
// then closes (the good-bye goes out) and, ten seconds later, listens again and scans the
// network; service discovery registers again when that scan ends. Setting the clock forward by
// more than three minutes looks the same; setting it back never does.
//
// The wall clock is injected (total seconds); the minute and the ten seconds are timers of the
// event loop. Main thread only.
#include <QObject>
#include <QTimer>
#include <functional>

#include "app/SleepHandler.h"
#include "core/starter.h"
#include "core/starterClient.h"

namespace quillet {

class sleepHost;

class SleepHandlerTimer : public QObject, public SleepHandler, public starterClient {
 public:
  using wallClock = std::function<double()>;

  // Remembers the time now and starts looking every 60000 ms.
  explicit SleepHandlerTimer(sleepHost& host, wallClock now = wallClock());

  // One look at the clock.
  void Event_Action();
  void prepareForSleep() override {}
  void wakeFromSleep() override;
  // The restart, 10000 ms after a wake.
  void starterGo() override;

  bool restartPending() const { return lookupStarter.isActive(); }
  int periodMilliseconds() const { return timer.interval(); }

  double lastTime = 0;  // total seconds of the last look

  static constexpr double jumpSeconds = 180.0;
  static constexpr int restartDelay = 10000;

 private:
  sleepHost& host;
  wallClock now;
  starter lookupStarter;
  QTimer timer;
};

}  // namespace quillet
