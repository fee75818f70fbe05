#include "directory/TCPIPaddress.h"

namespace quillet {

namespace {

TCPIPaddress::endpointMaker& installedMaker() {
  static TCPIPaddress::endpointMaker maker;
  return maker;
}

}  // namespace

TCPIPaddress::TCPIPaddress(const QString& addressText, int32_t portNumber)
    : address(addressText), port(portNumber) {}

std::shared_ptr<endpoint> TCPIPaddress::makeEndpoint(endpointClient* client, int32_t, int32_t) {
  const endpointMaker& maker = installedMaker();
  e = maker ? maker(client, address, port) : nullptr;
  return e;
}

void TCPIPaddress::setEndpointMaker(endpointMaker maker) { installedMaker() = std::move(maker); }

}  // namespace quillet
