#pragma once
// Scheduled network scans: while the networking setting "scheduleScan" is on, a timer looks once
// a minute whether more than "scheduleScanTimelength" units ("scheduleScanTimeUnit": 0 minutes,
// 1 hours, 2 days; any other unit is never due) have passed since it last asked for a scan, and
// asks when they have. Scans asked for in other ways do not move its last time; a request while
// a scan runs is the requester's to ignore.
//
// The application makes it after its node, server and messenger, then has the settings store
// notify it of the three keys in that order, and holds it for the whole run. Event-loop thread
// only. The clock (total seconds) is injectable, and tests call Event_Action themselves.
#include <QTimer>
#include <cstdint>
#include <functional>

#include "core/prefsClient.h"
#include "transport/scanRequester.h"

namespace quillet {

class preferences;

class scanTimer : public prefsClient {
 public:
  // Off, with a period of 60 s; registers with `networking` (not owned, may be null in tests)
  // for the three keys. `requester` must outlive the timer.
  scanTimer(scanRequester& requester, preferences* networking,
            std::function<double()> now = nullptr);

  // Registers for "scheduleScan", "scheduleScanTimelength" and "scheduleScanTimeUnit".
  void doRegistration();
  void prefChanged(const QString& key, const variant& newValue, const variant& oldValue) override;
  // The schedule held now; true exactly while scheduled scans are on.
  bool getValues(int32_t& length, int32_t& unit);
  // The once-a-minute due test.
  void Event_Action();

  bool isOn() const { return timer.isActive(); }
  static constexpr int32_t period = 60000;

 private:
  scanRequester& requester;
  preferences* networking = nullptr;  // not owned
  std::function<double()> now;
  QTimer timer;
  int32_t myTimeLength = 0;
  int32_t myTimeUnit = 0;
  double lastScanTotalSeconds = 0;
};

}  // namespace quillet
