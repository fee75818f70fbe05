#pragma once
// The local peer as the transport sees it: its name, port, version and flags, its directory of
// known peers, its connection cipher, its send queue, its attachments folder and who takes the
// received messages of each type. There is one node in a running program, owned by the
// application object. Event-loop thread only.
#include <QHash>
#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

#include "directory/XJnodeIdentity.h"

namespace quillet {

class XJdestinationList;
class XJencryption;
class XJnodeClient;
class XJnodeParameters;
class XJreceiverClient;
class XJsendConn;

class XJnode : public XJnodeIdentity {
 public:
  XJnode();
  ~XJnode() override;
  XJnode(const XJnode&) = delete;
  XJnode& operator=(const XJnode&) = delete;

  // Copies the name, port, send-to-self choice, compression choice, version and attachments
  // folder from `parameters`; its file fields are for the construction of the directory.
  void setParams(const XJnodeParameters& parameters);
  // `client` (not owned) takes the received messages of `type` (letter case aside), replacing
  // an earlier client of that type.
  void registerReceiverClient(XJreceiverClient* client, const QString& type);
  // The client registered for `type`, or null.
  XJreceiverClient* receiverClientFor(const QString& type) const;

  QString getMyname() override { return myname; }
  QString getVersion() override { return version; }

  // The send connections in flight; each is held only here.
  std::vector<std::shared_ptr<XJsendConn>> sendQ;
  std::unique_ptr<XJdestinationList> destinations;
  // Every outgoing connection made while this is set is enciphered with it.
  std::shared_ptr<XJencryption> crypter;
  QString attachmentsFolder;
  QString myname;
  int32_t port = 0;
  bool realSendToSelf = false;
  bool useCompression = false;
  QString version;
  // Message type, case-folded, to its receiver client (not owned).
  QHash<QString, XJreceiverClient*> receiveClients;
  XJnodeClient* nodeClient = nullptr;  // not owned
  QString myFlags;                     // single letters; "s" marks a server
  bool changingName = false;           // true while a rename of this node runs
};

}  // namespace quillet
