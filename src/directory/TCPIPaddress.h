#pragma once
// A destination's TCP/IP address: it opens outgoing endpoints to one address and port. The
// endpoints themselves are the transport's: whoever makes the address hands it the maker of
// them, so that this directory needs nothing of the sockets.
#include <functional>

#include "directory/XJaddress.h"

namespace quillet {

class TCPIPaddress : public XJaddress {
 public:
  // Makes an outgoing endpoint to `address` and `port` whose client is `client`; not opened.
  using endpointMaker = std::function<std::shared_ptr<endpoint>(
      endpointClient* client, const QString& address, int32_t port)>;

  // Its endpoints are made by `maker`; with none it gives none.
  TCPIPaddress(const QString& address, int32_t port, endpointMaker maker);

  // A new endpoint for every call, kept in `e` (the previous one is let go). The sizes are not
  // used. Null when the address was given no maker.
  std::shared_ptr<endpoint> makeEndpoint(endpointClient* client, int32_t sendSize,
                                         int32_t receiveSize) override;

  QString address;
  std::shared_ptr<endpoint> e;  // the last endpoint made
  int32_t port = 0;

 private:
  endpointMaker maker;
};

}  // namespace quillet
