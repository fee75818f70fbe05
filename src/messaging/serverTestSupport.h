#pragma once
// For tests only: whole peers in one process, each a node listening on its own loopback address
// (127.0.0.2, 127.0.0.3, ...) on one shared port, with its server, networking settings and a
// messenger with the server role; a client that also keeps what the messenger files; a scan host
// over the peer's own node.
#include <gtest/gtest.h>

#include <QHostAddress>
#include <QTemporaryDir>
#include <memory>
#include <vector>

#include "core/ZQnetworking.h"
#include "core/dateUtilities.h"
#include "core/listUtilities.h"
#include "core/testApplication.h"
#include "core/testLog.h"
#include "directory/XJdestinationList.h"
#include "messaging/XJexpirationQueue.h"
#include "messaging/XJmessengerServer.h"
#include "messaging/messengerTestSupport.h"
#include "transport/XJencryptionStandard.h"
#include "transport/XJnode.h"
#include "transport/XJnodeClient.h"
#include "transport/XJserver.h"
#include "transport/XJstuff.h"
#include "transport/networkScannerHost.h"
#include "transport/nodeFolderSupport.h"

namespace quillet {

// The test addresses of `count` peers: 127.0.0.2, 127.0.0.3, ...
inline QStringList loopbackAddresses(int count) {
  QStringList ips;
  for (int n = 0; n < count; ++n) ips << QStringLiteral("127.0.0.%1").arg(n + 2);
  return ips;
}

struct testPassPhrase : XJnodeClient {
  std::shared_ptr<XJencryption> XJnodeClientMakeCrypter(const QString& type,
                                                        QString& error) override {
    if (type == "std") return std::make_shared<XJencryptionStandard>(passPhrase);
    error = "unknown encryption type";
    return nullptr;
  }
  QString passPhrase = "office secret";
};

// Also keeps the messages the messenger files as arrivals.
struct arrivals : recordingMessengerClient {
  void XJmessengerClientNewMessage(std::shared_ptr<XJmessage> m,
                                   std::shared_ptr<XJenvelope> envelope) override {
    recordingMessengerClient::XJmessengerClientNewMessage(m, envelope);
    got.push_back(m);
  }
  std::vector<std::shared_ptr<XJmessage>> got;
};

// What a scan needs, over one peer's node; no service discovery, no UDP.
struct nodeScanHost : networkScannerHost {
  nodeScanHost(XJnode& node, QString address) : node(node), address(std::move(address)) {}
  XJdestinationList& destinations() override { return *node.destinations; }
  QString myname() override { return node.myname; }
  QString version() override { return node.version; }
  QString myFlags() override { return node.myFlags; }
  void sendPing(const QString& to, int32_t batch, QString& label) override {
    pinged << to;
    node.sendPing(to, batch, label);
  }
  int32_t batchCount(int32_t batch) override { return node.batchCount(batch); }
  void clearSendQueue(int32_t batch) override { node.clearSendQueue(batch); }
  QString getLocalIPaddress() override { return address; }
  bool useBonjour() override { return false; }
  void startBrowse() override {}
  bool useUDP() override { return false; }
  void sendHello() override {}
  void setBadLocalIP(bool) override {}
  XJnode& node;
  QString address;
  QStringList pinged;
};

// The deadlines of a messenger whose ticks come only from the test (Event_Action or
// retryHeldUntilTick): its timer's ticks do nothing, so that what goes, goes by another road than
// the tick however long a busy machine holds the test back.
class ticklessQueue : public XJexpirationQueue {
 public:
  using XJexpirationQueue::XJexpirationQueue;
  void Event_Action() override {}
};

// One whole peer. Encipher before the first exchange when a test needs it.
struct serverTestPeer {
  serverTestPeer(const QString& name, const QString& ip, int32_t port) : ip(ip) {
    auto parameters = nodeParametersIn(name, dir.path(), port);
    parameters.realSendToSelf = true;  // as the program runs
    node = std::make_unique<XJnode>(parameters, &passPhrase);
    server = std::make_unique<XJserver>(port, *node, false, false, serverAddresses::loopback(ip));
    server->startIPlistener();
    networking = std::make_unique<ZQnetworking>(dir.path());
    messenger =
        std::make_unique<XJmessengerServer>(dir.path(), node.get(), &filed, false, QString());
    messenger->networking = networking.get();
    scanHost = std::make_unique<nodeScanHost>(*node, ip);
    messenger->scanHost = scanHost.get();
  }
  ~serverTestPeer() {
    messenger.reset();
    server->stopListening();
    node->close();
  }
  void encipher() {
    node->crypter = std::make_shared<XJencryptionStandard>(passPhrase.passPhrase);
    node->requireEncryption = true;
  }
  void becomeServer() { node->myFlagsSet("s"); }
  // Pings `other` and waits until it is available here.
  bool meet(serverTestPeer& other) {
    QString label;
    node->sendPing(other.ip, 0, label);
    return spinUntil([&] { return node->destinations->isAvailable(other.node->myname); });
  }
  std::shared_ptr<XJdestination> dest(const QString& name) {
    return node->destinations->getDestination(name);
  }

  QTemporaryDir dir;
  QString ip;
  testPassPhrase passPhrase;
  arrivals filed;
  std::unique_ptr<XJnode> node;
  std::unique_ptr<XJserver> server;
  std::unique_ptr<ZQnetworking> networking;
  std::unique_ptr<XJmessengerServer> messenger;
  std::unique_ptr<nodeScanHost> scanHost;
};

// A peer in `directory`, as a test fills it by hand. `seen`: heard from directly (with an
// address), and its ping answered; `on`: marked available; `flags`: "s" for a server; `via`: its
// recorded server.
inline std::shared_ptr<XJdestination> handMadePeer(XJdestinationList& directory,
                                                   const QString& name, bool seen, bool on,
                                                   const QString& flags = {},
                                                   const QString& via = {}) {
  std::shared_ptr<XJdestination> d;
  directory.makeIfNotDefined(name, d, "linux", "5.0", flags, 1000);
  d->lastTimeSeenByMe = seen ? 1000 : 0;
  d->TCPIPdest.ipAddr = seen ? "127.0.0.99" : "";
  d->answeredPing = seen;
  d->TCPIPdest.available = on;
  if (!via.isEmpty()) d->setData("s", via);
  return d;
}

struct handClock : tickClock {
  int64_t ticks() const override { return now; }
  int64_t now = 100000;
};

// One peer "Me" without a network: a node whose directory the test fills by hand and a messenger
// of class `M` on a clock the test moves.
template <class M>
class oneNodeTest : public ::testing::Test {
 protected:
  oneNodeTest() {
    testApplication();
    XJstuff::XJNinitializeNetworking(&log.log);
    node = std::make_unique<XJnode>(nodeParametersIn("Me", dir.path(), 1), &phrase);
    networking = std::make_unique<ZQnetworking>(dir.path());
    messenger = std::make_unique<M>(dir.path(), node.get(), nullptr, false, QString(), [this] {
      return dateUtilities::nowTotalSeconds() + dateShift;
    });
    messenger->networking = networking.get();
    messenger->clock = &clock;
  }
  ~oneNodeTest() override {
    messenger.reset();
    node->close();
    XJstuff::XJNinitializeNetworking(nullptr);
  }

  // A peer in the directory, as handMadePeer makes it.
  std::shared_ptr<XJdestination> peer(const QString& name, bool seen, bool on,
                                      const QString& flags = {}, const QString& via = {}) {
    return handMadePeer(*node->destinations, name, seen, on, flags, via);
  }

  testLog log{5};
  QTemporaryDir dir;
  testPassPhrase phrase;
  handClock clock;
  double dateShift = 0;  // seconds the messenger's date runs ahead of the system's
  std::unique_ptr<XJnode> node;
  std::unique_ptr<ZQnetworking> networking;
  std::unique_ptr<M> messenger;
};

// Counts the walks over the waiting mail and records the sends instead of making them.
class floodMessenger : public XJmessengerServer {
 public:
  using XJmessengerServer::XJmessengerServer;
  std::unique_ptr<XJenvelopeIterator> iterateEnvelopes() override {
    ++walks;
    return XJmessengerServer::iterateEnvelopes();
  }
  void sendMessage(std::shared_ptr<XJmessage> message, std::shared_ptr<XJenvelopeDelivery>,
                   const list& to, XJtransferProgress*) override {
    sends << message->get("id").toString() + " to " + listUtilities::joinList(to, ";");
  }
  void sendControlMailReqSettings(const QString&, const list& recipients, const QString&) override {
    asked << listUtilities::joinList(recipients, ";");
  }
  int walks = 0;
  QStringList sends;
  QStringList asked;
};

}  // namespace quillet
