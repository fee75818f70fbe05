#include "app/inactivePasswordTimer.h"

#include <QCoreApplication>
#include <QEvent>

#include "app/idleLockHost.h"
#include "core/betaStuff.h"

namespace quillet {

inactivePasswordTimer::inactivePasswordTimer(idleLockHost& host, const tickClock& clock)
    : host(host), clock(clock) {
  betaStuff::guarded([this] {
    timer.setInterval(10000);
    QObject::connect(&timer, &QTimer::timeout, this,
                     betaStuff::guardedSlot([this] { Event_Action(); }));
    if (auto* application = QCoreApplication::instance()) application->installEventFilter(this);
  });
}

inactivePasswordTimer::~inactivePasswordTimer() {
  if (auto* application = QCoreApplication::instance()) application->removeEventFilter(this);
}

void inactivePasswordTimer::update(hash& identity) {
  timeToWait = double(identity.get(QStringLiteral("passTime")).toInt()) * 3600.0;
  usePassWhenInactive = identity.get(QStringLiteral("onInactive")).toBool();
  doReset();
}

void inactivePasswordTimer::doReset() {
  if (usePassWhenInactive) {
    timeSinceActive = double(clock.ticks());
    // Restarting a running timer would move its beat with every key press; the beat only
    // decides how soon after the waiting time the lock comes.
    if (!timer.isActive()) timer.start();
  } else {
    timer.stop();
    timeSinceActive = 0;
  }
}

void inactivePasswordTimer::restart() {
  timer.stop();
  doReset();
}

void inactivePasswordTimer::stopMe() {
  timer.stop();
  timeSinceActive = 0;
}

void inactivePasswordTimer::Event_Action() {
  const double elapsed = double(clock.ticks()) - timeSinceActive;
  if (timeToWait < elapsed) {
    host.doInactivePasswordTimerAction();
    timer.stop();
  }
}

bool inactivePasswordTimer::eventFilter(QObject* watched, QEvent* event) {
  return betaStuff::guarded(betaStuff::failWith(false), [&]() -> bool {
    switch (event->type()) {
      case QEvent::KeyPress:
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonDblClick:
      case QEvent::Wheel:
      case QEvent::MouseMove:
        // Only a widget's own events: the same event also passes the filter on its way through
        // the window, and the count needs one reset, not several.
        if (watched->isWidgetType() && usePassWhenInactive) doReset();
        break;
      default:
        break;
    }
    return false;
  });
}

}  // namespace quillet
