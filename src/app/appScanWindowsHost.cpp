/*
 * Reads the application's fields at each call, giving an empty address while there is no server.
 */
#include "app/appScanWindowsHost.h"

#include "app/app.h"
#include "core/ZQnetworking.h"
#include "transport/XJserver.h"
#include "transport/scanTimer.h"

namespace quillet {

preferences& appScanWindowsHost::networking() { return *owner.networking; }

QString appScanWindowsHost::localIPaddress() {
  return owner.server ? owner.server->getLocalIPaddress() : QString();
}

// Without a scan timer, length and unit keep the caller's values.
bool appScanWindowsHost::scanSchedule(int32_t& length, int32_t& unit) {
  if (!owner.myScanTimer) return false;
  return owner.myScanTimer->getValues(length, unit);
}

}  // namespace quillet
