#pragma once
// For tests: a clock of the event loop's own, to bound how long something took on the clock the
// program's timers run on rather than on the wall.
//
// It counts the firings of a repeating timer. Its n-th firing comes no sooner than n intervals
// after it was made: a busy machine makes firings late, or drops those it made too late, and
// never brings one sooner. So the count never runs ahead of the time the program's own
// timers saw pass (but for the turn or two a test takes to see what they did), and a bound in
// ticks holds however busy the machine; a program that waits ten times too long still shows
// about ten times the ticks on an ordinary one.
#include <QObject>
#include <QTimer>
#include <chrono>

namespace quillet {

class loopTicks {
 public:
  explicit loopTicks(std::chrono::milliseconds interval) : interval(interval) {
    timer.setTimerType(Qt::PreciseTimer);
    timer.setInterval(interval);
    QObject::connect(&timer, &QTimer::timeout, [this] { ++count; });
    timer.start();
  }
  loopTicks(const loopTicks&) = delete;
  loopTicks& operator=(const loopTicks&) = delete;

  // Ticks since this was made.
  int now() const { return count; }
  // The ticks in `period`, rounded up: the most a wait of that long shows.
  int in(std::chrono::milliseconds period) const {
    return int((period.count() + interval.count() - 1) / interval.count());
  }

 private:
  const std::chrono::milliseconds interval;
  QTimer timer;
  int count = 0;
};

}  // namespace quillet
