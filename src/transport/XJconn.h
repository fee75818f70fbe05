#pragma once
// The base of the send and receive connections: one peer exchange over one endpoint, held by a
// queue (the node's send queue, the server's receive queue) for as long as it lives. It serves
// the endpoint's events that both sides share: a disconnection or an error ends the connection
// and takes it out of its queue, once. Always held by std::shared_ptr; a connection keeps
// itself alive through any call that may take it out of its queue. Event-loop thread only.
#include <QString>
#include <cstdint>
#include <memory>

#include "transport/endpoint.h"
#include "transport/endpointClient.h"

namespace quillet {

class XJconn : public endpointClient, public std::enable_shared_from_this<XJconn> {
 public:
  ~XJconn() override;
  XJconn(const XJconn&) = delete;
  XJconn& operator=(const XJconn&) = delete;

  // Log lines: "disconnected from ...", "host unreachable" (103) or "error: N", "connected",
  // "sendComplete"; a disconnection or an error deQueues.
  void endpointDataAvailable(endpoint& e) override;
  void endpointDisconnected(endpoint& e) override;
  void endpointError(endpoint& e, int32_t code) override;
  void endpointSendComplete(endpoint& e) override;
  void endpointConnected(endpoint& e) override;
  void endpointSendProgress(int32_t bytesSent, int32_t bytesLeft) override;

  virtual void Open() {}
  // Detaches from the endpoint and leaves the queue; acts once.
  virtual void deQueue();
  // Ends the exchange now: the endpoint is aborted and the connection deQueued.
  virtual void abort();
  // Closes the endpoint in an orderly way; its disconnection report follows.
  virtual void Close();

  // True from construction until deQueue.
  bool isQueued() const { return queued; }

  QString nodeType;                // the log category of this connection
  std::shared_ptr<endpoint> conn;  // null once there is none
  int32_t lastErr = 0;             // the last error code the endpoint reported

 protected:
  explicit XJconn(QString nodeType);
  // Removes the connection from its queue (its holder may let it go there).
  virtual void leaveQueue() = 0;
  // Logs under nodeType.
  void log(int level, const QString& text) const;

  bool queued = true;
};

}  // namespace quillet
