/*
 * Turns three preference notifications into a schedule and asks the requester for a scan when it
 * falls due. prefChanged fills in length and unit and starts or stops the minute timer; on a tick,
 * Event_Action compares the time since the last request with that schedule. After a switch-off,
 * length and unit must be notified again, because it overwrites both.
 */
#include "transport/scanTimer.h"

#include "core/betaStuff.h"
#include "core/dateUtilities.h"
#include "core/preferences.h"

namespace quillet {

namespace {
const QString kOn = QStringLiteral("scheduleScan");
const QString kLength = QStringLiteral("scheduleScanTimelength");
const QString kUnit = QStringLiteral("scheduleScanTimeUnit");
}  // namespace

scanTimer::scanTimer(scanRequester& requester, preferences* networking, std::function<double()> now)
    : requester(requester),
      networking(networking),
      now(now ? std::move(now) : [] { return dateUtilities::nowTotalSeconds(); }) {
  betaStuff::guarded([&] {
    timer.setInterval(period);
    QObject::connect(&timer, &QTimer::timeout, [this] { Event_Action(); });
    doRegistration();
  });
}

void scanTimer::doRegistration() {
  if (!networking) return;
  for (const QString& key : {kOn, kLength, kUnit}) networking->registerPrefClient(*this, key);
}

void scanTimer::prefChanged(const QString& key, const variant& newValue, const variant&) {
  betaStuff::guarded([&] {
    if (key.compare(kOn, Qt::CaseInsensitive) == 0) {
      if (newValue.toBool()) {
        // Starting a running QTimer would begin its minute afresh, so a repeated "on" leaves it
        // alone.
        if (!timer.isActive()) timer.start();
      } else {
        timer.stop();
        // A unit that is never due; the stored settings stay as they are.
        myTimeLength = 1000;
        myTimeUnit = -1;
      }
    } else if (key.compare(kLength, Qt::CaseInsensitive) == 0) {
      myTimeLength = newValue.toInt();
    } else if (key.compare(kUnit, Qt::CaseInsensitive) == 0) {
      myTimeUnit = newValue.toInt();
    }
  });
}

bool scanTimer::getValues(int32_t& length, int32_t& unit) {
  return betaStuff::guarded(betaStuff::failWith(false), [&] {
    length = myTimeLength;
    unit = myTimeUnit;
    return timer.isActive();
  });
}

void scanTimer::Event_Action() {
  betaStuff::guarded([&] {
    const double current = now();
    int64_t unitSeconds = 0;
    switch (myTimeUnit) {
      case 0:
        unitSeconds = 60;
        break;
      case 1:
        unitSeconds = 3600;
        break;
      case 2:
        unitSeconds = 86400;
        break;
      default:
        return;
    }
    // In 64 bits: a long schedule in days must not wrap round to a scan every minute.
    const int64_t interval = int64_t{myTimeLength} * unitSeconds;
    // Strictly more: for 2 minutes, 120 s elapsed is not due but 180 s is. The last time starts at
    // 0, so the first tick is normally due.
    if (!(static_cast<double>(interval) < current - lastScanTotalSeconds)) return;
    // Moved before the request, so one that throws still waits out a full interval.
    lastScanTotalSeconds = current;
    requester.scanNetwork();
  });
}

}  // namespace quillet
