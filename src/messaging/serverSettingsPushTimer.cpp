/*
 * The first of several start calls sets the one-minute wait, after which Event_Action sends the
 * name list once.
 */
#include "messaging/serverSettingsPushTimer.h"

#include "core/betaStuff.h"
#include "messaging/XJmessengerServer.h"

namespace quillet {

serverSettingsPushTimer::serverSettingsPushTimer(XJmessengerServer& messenger)
    : myMessenger(messenger) {
  timer.setSingleShot(true);
  timer.setInterval(kPeriodMs);
  QObject::connect(&timer, &QTimer::timeout, betaStuff::guardedSlot([this] { Event_Action(); }));
}

void serverSettingsPushTimer::start() {
  if (!timer.isActive()) timer.start();
}

void serverSettingsPushTimer::stop() { timer.stop(); }

void serverSettingsPushTimer::Event_Action() {
  // A direct call can come while the timer is armed; without this a second push would follow.
  timer.stop();
  myMessenger.sendEntireNameList(false, QString());
}

}  // namespace quillet
