#include "transport/scanStepTimer.h"

#include "core/betaStuff.h"

namespace quillet {

scanStepQTimer::scanStepQTimer() {
  timer.setSingleShot(true);
  QObject::connect(&timer, &QTimer::timeout, betaStuff::guardedSlot([this] {
    // The action may start the timer again; it runs from a copy.
    const auto action = pending;
    if (action) action();
  }));
}

void scanStepQTimer::start(int32_t milliseconds, std::function<void()> action) {
  pending = std::move(action);
  timer.start(milliseconds);
}

void scanStepQTimer::stop() {
  timer.stop();
  pending = nullptr;
}

}  // namespace quillet
