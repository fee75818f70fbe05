#pragma once
// How the transport builds its connections: the send connections a node makes, the endpoints that
// the addresses of its sends open, and the receive connections a server makes of the endpoints
// its listener accepts. A value made with no arguments holds the program's own (XJsendConn,
// TQXendpoint, XJreceiveConn); a test replaces the one it fakes and hands the value to the node
// (through its parameters) and the receive maker to the server.
#include <QString>
#include <functional>
#include <memory>

#include "directory/TCPIPaddress.h"

namespace quillet {

class XJaddress;
class XJmessage;
class XJnode;
class XJreceiveConn;
class XJreceiveHost;
class XJsendConn;
class XJsenderClient;
class XJtransferProgress;
class endpoint;
struct storedMessageBytes;

// What one send connection is made from: the message (shared by every connection of one send),
// the recipient's address (its `name` is the recipient's), the recipient's platform and the
// optional progress display and sender client (neither owned).
struct sendRequest {
  std::shared_ptr<XJmessage> message;
  std::shared_ptr<XJaddress> address;
  QString platform;
  XJtransferProgress* progress = nullptr;
  XJsenderClient* senderClient = nullptr;
  // The store's file of the message, when it is stored: each send streams its wire form from
  // there (see XJsendConn::make).
  std::shared_ptr<const storedMessageBytes> stored = nullptr;
};

// Makes a send connection for the node: it joins the node's `sendQ` and starts connecting at
// once. Returns it, or null when none could be made (nothing queued then).
using sendConnMaker =
    std::function<std::shared_ptr<XJsendConn>(XJnode& node, const sendRequest& request)>;

// Makes a receive connection over an accepted endpoint; it reports to `host`, which keeps it in
// its receive queue.
using receiveConnMaker =
    std::function<std::shared_ptr<XJreceiveConn>(std::shared_ptr<endpoint> e, XJreceiveHost& host)>;

struct connectionMakers {
  // The program's own makers.
  connectionMakers();

  sendConnMaker sendConns;                // XJsendConn::make
  TCPIPaddress::endpointMaker endpoints;  // TQXendpoint::make, for the node's TCP/IP addresses
  receiveConnMaker receiveConns;          // XJreceiveConn::make
};

}  // namespace quillet
