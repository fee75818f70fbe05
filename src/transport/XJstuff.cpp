#include "transport/XJstuff.h"

#include "core/betaStuff.h"
#include "core/logger.h"
#include "directory/TCPIPaddress.h"
#include "directory/XJaddress.h"
#include "messages/XJmessage.h"
#include "transport/TQXendpoint.h"
#include "transport/XJnode.h"
#include "transport/XJreceiveConn.h"
#include "transport/XJsendConn.h"
#include "transport/XJserializableFactory.h"
#include "transport/XJserver.h"

namespace quillet::XJstuff {

namespace {
logger* keptLogger = nullptr;
std::unique_ptr<XJserializableFactory> factory;
}  // namespace

void XJNinitializeNetworking(logger* log) {
  betaStuff::guarded("XJstuff.XJNinitializeNetworking", [&] {
    XJNbufferSendSize = 64000;
    if (!factory)
      factory = std::make_unique<XJserializableFactory>();
    else
      factory->registerTags();
    keptLogger = log;
    TCPIPaddress::setEndpointMaker(
        [](endpointClient* client, const QString& address, int32_t port) {
          return std::shared_ptr<endpoint>(TQXendpoint::make(client, address, port));
        });
    XJnode::setSendConnMaker([](XJnode& n, const sendRequest& r) {
      return XJsendConn::make(*r.message, *r.address, r.platform, n, r.progress, r.senderClient);
    });
    XJserver::setReceiveConnMaker([](std::shared_ptr<endpoint> e, XJreceiveHost& h) {
      return XJreceiveConn::make(std::move(e), h);
    });
  });
}

void XJNlog(int level, const QString& category, const QString& text) {
  betaStuff::guarded("XJstuff.XJNlog", [&] {
    if (keptLogger) keptLogger->log(level, category, text);
  });
}

XJserializableFactory* networkingObjectsFactory() { return factory.get(); }

logger* theLogger() { return keptLogger; }

}  // namespace quillet::XJstuff
