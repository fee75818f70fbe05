/*
 * Hands the making of an endpoint to the stored maker and remembers the latest result, null
 * without a maker.
 */
#include "directory/TCPIPaddress.h"

namespace quillet {

TCPIPaddress::TCPIPaddress(const QString& addressText, int32_t portNumber, endpointMaker m)
    : address(addressText), port(portNumber), maker(std::move(m)) {}

std::shared_ptr<endpoint> TCPIPaddress::makeEndpoint(endpointClient* client, int32_t, int32_t) {
  e = maker ? maker(client, address, port) : nullptr;
  return e;
}

}  // namespace quillet
