/*
 * Arms a timer on construction; when it fires, one scan request goes to the requester.
 */
#include "transport/scanStarter.h"

#include "core/betaStuff.h"

namespace quillet {

scanStarter::scanStarter(scanRequester& requester, int32_t delay) : requester(requester) {
  timer.start(delay, this);
}

void scanStarter::Event_Action() {
  betaStuff::guarded([&] { requester.scanNetwork(); });
}

}  // namespace quillet
