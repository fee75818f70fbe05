#include "app/autoMailDeleter.h"

#include "core/betaStuff.h"

namespace quillet {

autoMailDeleter::autoMailDeleter(std::function<void()> action) : action(std::move(action)) {
  timer.setSingleShot(true);
  timer.setInterval(firstDelay);
  QObject::connect(&timer, &QTimer::timeout, &timer,
                   betaStuff::guardedSlot([this] { Event_Action(); }));
  timer.start();
}

void autoMailDeleter::Event_Action() {
  // Nothing stays armed while the action runs, however it was called.
  timer.stop();
  betaStuff::guarded([this] {
    if (action) action();
  });
  timer.start(period);
}

}  // namespace quillet
