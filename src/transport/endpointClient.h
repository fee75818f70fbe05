#pragma once
// The events of one connection. Each call comes from inside the endpoint's own event handler,
// so a client may call back into the endpoint (read, write, close) and may drop its last
// reference to it: the endpoint stays alive until the handler returns.
#include <cstdint>

namespace quillet {

class endpoint;

class endpointClient {
 public:
  virtual ~endpointClient() = default;

  // The peer closed the connection, or this side ended it with `closeConnection`.
  virtual void endpointDisconnected(endpoint& e) = 0;
  // Any other end of the connection; `code` comes from TQXendpoint::errorCodeFor (103: the
  // peer could not be reached).
  virtual void endpointError(endpoint& e, int32_t code) = 0;
  // Everything queued with `dowrite` has gone out.
  virtual void endpointSendComplete(endpoint& e) = 0;
  // Bytes are waiting to be read.
  virtual void endpointDataAvailable(endpoint& e) = 0;
  // An outgoing connection was established.
  virtual void endpointConnected(endpoint& e) = 0;
  // Part of the queued data has gone out.
  virtual void endpointSendProgress(int32_t bytesSent, int32_t bytesLeft) = 0;
};

}  // namespace quillet
