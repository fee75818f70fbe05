#pragma once
// What a send connection opens its TCP connection through: a factory of endpoints. The endpoint
// and its client are the transport's interfaces over the sockets; the directory only hands them
// on, so it knows them by name alone.
#include <cstdint>
#include <memory>

namespace quillet {

class endpoint;
class endpointClient;

class endpointFactory {
 public:
  virtual ~endpointFactory() = default;

  // A new endpoint, not yet opened, whose client is `client`. The two sizes are buffer sizes
  // that the caller proposes; a factory may ignore them.
  virtual std::shared_ptr<endpoint> makeEndpoint(endpointClient* client, int32_t sendSize,
                                                 int32_t receiveSize) = 0;
};

}  // namespace quillet
