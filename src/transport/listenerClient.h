#pragma once
// The events of a listener. TQXlistener only ever calls listenerNewConnection and listenerError.
#include <cstdint>
#include <memory>

namespace quillet {

class endpoint;
class listener;

class listenerClient {
 public:
  virtual ~listenerClient() = default;

  virtual void listenerClose() = 0;
  virtual void listenerBound() = 0;
  // A peer connected. The client gives the endpoint its client before returning and keeps the
  // endpoint for as long as the connection is wanted: an endpoint nobody holds is closed.
  virtual void listenerNewConnection(std::shared_ptr<endpoint> e) = 0;
  // Listening failed; the listener does not retry by itself.
  virtual void listenerError(int32_t code, listener& source) = 0;
};

}  // namespace quillet
