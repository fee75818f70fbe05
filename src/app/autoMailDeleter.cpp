#include "app/autoMailDeleter.h"

#include "core/betaStuff.h"

namespace quillet {

autoMailDeleter::autoMailDeleter(std::function<void()> action) : action(std::move(action)) {
  timer.setSingleShot(false);
  timer.setInterval(firstDelay);
  QObject::connect(&timer, &QTimer::timeout, &timer, [this] { Event_Action(); });
  timer.start();
}

void autoMailDeleter::Event_Action() {
  timer.setInterval(period);
  betaStuff::guarded(QStringLiteral("autoMailDeleter.Action"), [this] {
    if (action) action();
  });
}

}  // namespace quillet
