#pragma once
// A destination's TCP/IP address: it opens outgoing endpoints to one address and port. The
// endpoints themselves are the transport's; the transport installs the maker of them once at
// start-up, so that this directory needs nothing of the sockets.
#include <functional>

#include "directory/XJaddress.h"

namespace quillet {

class TCPIPaddress : public XJaddress {
 public:
  // Makes an outgoing endpoint to `address` and `port` whose client is `client`; not opened.
  using endpointMaker = std::function<std::shared_ptr<endpoint>(
      endpointClient* client, const QString& address, int32_t port)>;

  TCPIPaddress(const QString& address, int32_t port);

  // A new endpoint for every call, kept in `e` (the previous one is let go). The sizes are not
  // used. Null while no maker is installed.
  std::shared_ptr<endpoint> makeEndpoint(endpointClient* client, int32_t sendSize,
                                         int32_t receiveSize) override;

  // Installs what makes outgoing endpoints; an empty function removes it.
  static void setEndpointMaker(endpointMaker maker);

  QString address;
  std::shared_ptr<endpoint> e;  // the last endpoint made
  int32_t port = 0;
};

}  // namespace quillet
