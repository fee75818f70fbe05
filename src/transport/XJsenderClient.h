#pragma once
// Who hears of the start and the outcome of one send (the messenger).
#include <QString>

namespace quillet {

class XJsendConn;

class XJsenderClient {
 public:
  virtual ~XJsenderClient() = default;

  // The send of message `msgID` to `destName` has ended; `error` is empty when the recipient
  // accepted it, else the outcome text. `conn` is null for a delivery to this node itself.
  // Heard once per send, after the connection left the node's send queue.
  virtual void XJsenderClientFinished(XJsendConn* conn, const QString& msgID,
                                      const QString& destName, const QString& error) = 0;
  // A connection for that send has been made and is opening.
  virtual void XJsenderClientStarting(XJsendConn* conn, const QString& msgID,
                                      const QString& destName) = 0;
};

}  // namespace quillet
