/*
 * Runs a single-shot timer whose timeout goes through a guarded slot to the client given last.
 */
#include "core/starter.h"

#include <QStringLiteral>
#include <algorithm>

#include "core/betaStuff.h"

namespace quillet {

starter::starter() {
  timer.setSingleShot(true);
  QObject::connect(&timer, &QTimer::timeout, &timer,
                   betaStuff::guardedSlot([this] { Event_Action(); }));
}

void starter::start(int32_t delay, starterClient* newClient) {
  client = newClient;
  // Starting a running QTimer restarts it, which drops the earlier wait.
  timer.start(std::max<int32_t>(delay, 0));
}

void starter::Event_Action() {
  if (client) client->starterGo();
}

}  // namespace quillet
