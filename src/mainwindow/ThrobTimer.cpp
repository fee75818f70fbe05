/*
 * Moves the level on each timeout and turns it at the bounds; the subclass supplies the bounds,
 * step and period and draws the result.
 */
#include "mainwindow/ThrobTimer.h"

#include "core/betaStuff.h"

namespace quillet {

ThrobTimer::ThrobTimer() {
  QObject::connect(&timer, &QTimer::timeout, &timer,
                   betaStuff::guardedSlot([this] { Event_Action(); }));
}

void ThrobTimer::Event_Action() {
  pulseLevel += pulseStep * sign;
  if (pulseLevel > max) {
    sign = -sign;
    pulseLevel = max;
  }
  if (pulseLevel < min) {
    sign = -sign;
    pulseLevel = min;
  }
  draw();
}

void ThrobTimer::start() { timer.start(); }

void ThrobTimer::stop() { timer.stop(); }

}  // namespace quillet
