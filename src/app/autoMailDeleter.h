#pragma once
// The automatic deletion of old mail: five minutes after start-up, then twelve hours after each
// action ends, it calls its action (the application's autoDeleteOldMail). The timer fires once and
// is armed again only when the action is over, so an action that waits on the person (its first
// question) never gets another on top of it. Made at the end of the start-up and kept for the
// whole run. Event-loop thread only.
#include <QTimer>
#include <cstdint>
#include <functional>

namespace quillet {

class autoMailDeleter {
 public:
  static constexpr int32_t firstDelay = 300000;  // ms
  static constexpr int32_t period = 43200000;    // ms

  explicit autoMailDeleter(std::function<void()> action);
  autoMailDeleter(const autoMailDeleter&) = delete;
  autoMailDeleter& operator=(const autoMailDeleter&) = delete;

  // The timer's firing: the action, then the timer is armed again for the period.
  void Event_Action();
  int32_t interval() const { return timer.interval(); }
  bool isActive() const { return timer.isActive(); }

 private:
  std::function<void()> action;
  QTimer timer;
};

}  // namespace quillet
