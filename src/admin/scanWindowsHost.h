#pragma once
// What the scan windows (the address list, the range dialog and the scan timer) ask of the running
// program: the networking settings they read and write, the listener's own address and the scan
// timer's schedule. The application implements it; tests give a fake. Event-loop thread only; the
// host outlives every scan window it is given to.
#include <QString>
#include <cstdint>

namespace quillet {

class preferences;

class scanWindowsHost {
 public:
  virtual ~scanWindowsHost() = default;

  // The networking settings store: "listenPort" is read from it, and the scan schedule's keys
  // ("scheduleScan", "scheduleScanTimelength", "scheduleScanTimeUnit") are applied to it.
  virtual preferences& networking() = 0;
  // This peer's address as its listener has it, dotted; empty while there is no listener.
  virtual QString localIPaddress() = 0;
  // The schedule the scan timer follows now: true while scheduled scans are on, with the number
  // of units and the unit (0 minutes, 1 hours, 2 days).
  virtual bool scanSchedule(int32_t& length, int32_t& unit) = 0;
};

}  // namespace quillet
