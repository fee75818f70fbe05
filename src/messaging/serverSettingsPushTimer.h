#pragma once
// The one-shot timer that gathers the name-list pushes asked for within a minute of the last one
// into a single push, sent when it fires. `start` arms it only when it is idle, so later requests
// never postpone the push.
#include <QTimer>

namespace quillet {

class XJmessengerServer;

class serverSettingsPushTimer {
 public:
  static constexpr int kPeriodMs = 60000;

  // `messenger` must outlive the timer. The timer is made idle.
  explicit serverSettingsPushTimer(XJmessengerServer& messenger);

  // Arms the timer to fire once, kPeriodMs from now, unless it is armed already.
  void start();
  // Disarms it.
  void stop();
  // Its action: disarms itself, then has the messenger push its whole name list.
  void Event_Action();

  bool isArmed() const { return timer.isActive(); }

 private:
  XJmessengerServer& myMessenger;
  QTimer timer;
};

}  // namespace quillet
