#pragma once
// The endpoint factory that the node makes from an available destination for one send
// connection; each kind of address opens its own kind of endpoint.
#include <QString>

#include "directory/endpointFactory.h"

namespace quillet {

class XJaddress : public endpointFactory {
 public:
  std::shared_ptr<endpoint> makeEndpoint(endpointClient* client, int32_t sendSize,
                                         int32_t receiveSize) override;

  QString name;  // the destination it was made from
};

}  // namespace quillet
