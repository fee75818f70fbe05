#include "transport/XJstuff.h"

#include "core/betaStuff.h"
#include "core/logger.h"
#include "directory/TCPIPaddress.h"
#include "transport/TQXendpoint.h"

namespace quillet::XJstuff {

namespace {
logger* keptLogger = nullptr;
}

void XJNinitializeNetworking(logger* log) {
  betaStuff::guarded("XJstuff.XJNinitializeNetworking", [&] {
    XJNbufferSendSize = 64000;
    keptLogger = log;
    TCPIPaddress::setEndpointMaker(
        [](endpointClient* client, const QString& address, int32_t port) {
          return std::shared_ptr<endpoint>(TQXendpoint::make(client, address, port));
        });
  });
}

void XJNlog(int level, const QString& category, const QString& text) {
  betaStuff::guarded("XJstuff.XJNlog", [&] {
    if (keptLogger) keptLogger->log(level, category, text);
  });
}

logger* theLogger() { return keptLogger; }

}  // namespace quillet::XJstuff
