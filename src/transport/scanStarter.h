#pragma once
// The first network scan of a run, one second after start-up. Made once by the application at
// the end of its start-up and held for the whole run; it asks once and then does nothing more.
#include <cstdint>

#include "core/starter.h"
#include "core/starterClient.h"
#include "transport/scanRequester.h"

namespace quillet {

class scanStarter : public starterClient {
 public:
  // Asks `requester` (not owned; it must outlive the wait) to scan `delay` milliseconds from
  // now.
  explicit scanStarter(scanRequester& requester, int32_t delay = 1000);

  void Event_Action();
  void starterGo() override { Event_Action(); }
  bool isWaiting() const { return timer.isActive(); }

 private:
  scanRequester& requester;
  starter timer;
};

}  // namespace quillet
