#pragma once
// The running program as the scan windows ask of it: the networking settings, the listener's own
// address and the scan timer's schedule. Event-loop thread only; `owner` outlives it.
#include "admin/scanWindowsHost.h"

namespace quillet {

class app;

class appScanWindowsHost : public scanWindowsHost {
 public:
  explicit appScanWindowsHost(app& owner) : owner(owner) {}

  preferences& networking() override;
  QString localIPaddress() override;
  bool scanSchedule(int32_t& length, int32_t& unit) override;

 private:
  app& owner;
};

}  // namespace quillet
