/*
 * Turns an endpoint's reports into log lines and, for a disconnection or an error, into a
 * departure from the queue. Those two reports and abort meet in deQueue, whose flag lets the first
 * caller through and turns later ones away.
 */
#include "transport/XJconn.h"

#include "core/betaStuff.h"
#include "core/stringUtilities.h"
#include "transport/TQXendpoint.h"
#include "transport/XJstuff.h"

namespace quillet {

XJconn::XJconn(QString type) : nodeType(std::move(type)) {}

XJconn::~XJconn() = default;

void XJconn::log(int level, const QString& text) const { XJstuff::XJNlog(level, nodeType, text); }

void XJconn::endpointDataAvailable(endpoint&) {}

void XJconn::endpointDisconnected(endpoint& e) {
  // Locking the weak pointer gives null when no shared_ptr holds the object, where
  // shared_from_this would throw.
  auto keep = weak_from_this().lock();
  betaStuff::guarded([&] {
    log(6, "disconnected from " + e.getPrintableAddress());
    deQueue();
  });
}

void XJconn::endpointError(endpoint&, int32_t code) {
  auto keep = weak_from_this().lock();
  betaStuff::guarded([&] {
    lastErr = code;
    if (code == TQXendpoint::unreachableCode)
      log(6, "host unreachable");
    else
      log(3, "error: " + stringUtilities::integerToString(code));
    deQueue();
  });
}

void XJconn::endpointSendComplete(endpoint&) { log(6, "sendComplete"); }

void XJconn::endpointConnected(endpoint&) { log(6, "connected"); }

void XJconn::endpointSendProgress(int32_t, int32_t) {}

void XJconn::deQueue() {
  if (!queued) return;
  auto keep = weak_from_this().lock();
  betaStuff::guarded([&] {
    // Cleared before the calls below, so that a report arriving through them finds nothing left to
    // do.
    queued = false;
    if (conn) conn->setClient(nullptr);
    leaveQueue();
  });
}

void XJconn::abort() {
  auto keep = weak_from_this().lock();
  betaStuff::guarded([&] {
    QString text = QStringLiteral("aborting connection");
    if (conn) text += " to " + conn->getPrintableAddress();
    log(6, text);
    // A disconnection reported from inside this call already runs deQueue; the one below then
    // returns at once.
    if (conn) conn->abortConnection();
    deQueue();
  });
}

void XJconn::Close() {
  if (conn) conn->closeConnection();
}

}  // namespace quillet
