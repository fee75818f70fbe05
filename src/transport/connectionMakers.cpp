/*
 * Default makers that forward to each connection class's own `make`; they capture nothing, so
 * copies of the value behave alike.
 */
#include "transport/connectionMakers.h"

#include "directory/XJaddress.h"
#include "messages/XJmessage.h"
#include "transport/TQXendpoint.h"
#include "transport/XJreceiveConn.h"
#include "transport/XJsendConn.h"

namespace quillet {

connectionMakers::connectionMakers()
    : sendConns([](XJnode& n, const sendRequest& r) {
        // Both pointers are dereferenced here, so a request needs a message and an address;
        // `stored` may stay null.
        return XJsendConn::make(*r.message, *r.address, r.platform, n, r.progress, r.senderClient,
                                tickClock::monotonic(), r.stored);
      }),
      endpoints([](endpointClient* client, const QString& address, int32_t port) {
        return std::shared_ptr<endpoint>(TQXendpoint::make(client, address, port));
      }),
      receiveConns([](std::shared_ptr<endpoint> e, XJreceiveHost& h) {
        return XJreceiveConn::make(std::move(e), h);
      }) {}

}  // namespace quillet
