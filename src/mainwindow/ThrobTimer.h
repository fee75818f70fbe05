#pragma once
// A level that travels back and forth between two bounds, one step per period, asking for a
// redraw at each step. It only moves the level: what is drawn, and where, is the subclass's.
// Event-loop thread only.
#include <QTimer>
#include <cstdint>

namespace quillet {

class ThrobTimer {
 public:
  ThrobTimer();
  virtual ~ThrobTimer() = default;
  ThrobTimer(const ThrobTimer&) = delete;
  ThrobTimer& operator=(const ThrobTimer&) = delete;

  int32_t pulseLevel = 0;
  int32_t sign = 1;
  int32_t min = 0;
  int32_t max = 0;
  int32_t pulseStep = 0;

  // One step: the level moves by pulseStep in the direction of travel, turns at a bound it
  // would pass (held at that bound), and then the picture is asked for.
  virtual void Event_Action();
  // Asks for the picture of the present level; nothing here.
  virtual void draw() {}
  // Steps every period from now on; a start after a stop goes on from the level and direction
  // where it stopped.
  virtual void start();
  virtual void stop();

  bool running() const { return timer.isActive(); }
  // The period in milliseconds.
  void setPeriod(int32_t ms) { timer.setInterval(ms); }
  int32_t period() const { return timer.interval(); }

 private:
  QTimer timer;
};

}  // namespace quillet
