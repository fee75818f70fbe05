#pragma once
// For tests only: whole peers in one process, each a node listening on its own loopback address
// (127.0.0.2, 127.0.0.3, ...) on one shared port, with its server, networking settings and a
// messenger with the server role; a client that keeps what the messenger files; a scan host over
// the peer's own node.
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QHostAddress>
#include <QTcpServer>
#include <QTemporaryDir>
#include <memory>
#include <vector>

#include "core/ZQnetworking.h"
#include "core/listUtilities.h"
#include "core/testApplication.h"
#include "core/testLog.h"
#include "directory/XJdestinationList.h"
#include "messaging/XJmessengerServer.h"
#include "transport/XJencryptionStandard.h"
#include "transport/XJnode.h"
#include "transport/XJnodeClient.h"
#include "transport/XJserver.h"
#include "transport/XJstuff.h"
#include "transport/networkScannerHost.h"
#include "transport/nodeFolderSupport.h"

namespace quillet {

// Runs the event loop until `done` holds or the time is up.
template <class Condition>
bool spinUntil(Condition done, int ms = 8000) {
  QDeadlineTimer deadline(ms);
  while (!done() && !deadline.hasExpired())
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  return done();
}

// Runs the event loop for `ms` milliseconds.
inline void spinFor(int ms) {
  spinUntil([] { return false; }, ms);
}

inline list names(const QString& text) { return listUtilities::splitList(text, ";"); }

inline QString loopbackAddress(int n) { return QStringLiteral("127.0.0.%1").arg(n + 2); }

// A port free on the first `count` loopback test addresses.
inline int32_t freePortOn(int count) {
  for (int tries = 0; tries < 20; ++tries) {
    std::vector<std::unique_ptr<QTcpServer>> held;
    int32_t port = 0;
    bool ok = true;
    for (int n = 0; n < count && ok; ++n) {
      held.push_back(std::make_unique<QTcpServer>());
      ok = held.back()->listen(QHostAddress(loopbackAddress(n)), port);
      if (ok && n == 0) port = held.back()->serverPort();
    }
    if (ok) return port;
  }
  return 0;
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

// Keeps the messages the messenger files as arrivals.
struct arrivals : XJmessengerClient {
  void XJmessengerClientNewMessage(std::shared_ptr<XJmessage> m,
                                   std::shared_ptr<XJenvelope>) override {
    got.push_back(m);
  }
  void XJmessengerClientFolderChanged(int32_t) override {}
  void XJmessengerClientMessageChanged(std::shared_ptr<XJenvelope>) override {}
  void XJmessengerClientMessageAddedToFolder(std::shared_ptr<XJenvelope>) override {}
  void XJmessengerClientMessageDeletedFromFolder(const QString&, int32_t) override {}
  bool XJmessengerClientCancelAutoDelete(const QStringList&) override { return false; }
  void XJmessengerClientNetworkScanFinished() override { ++scansFinished; }
  void XJmessengerClientNetworkScanStarting() override { ++scansStarted; }
  void XJmessengerClientChangingMessageStatus(std::shared_ptr<XJenvelope>,
                                              const QString&) override {}
  std::vector<std::shared_ptr<XJmessage>> got;
  int scansStarted = 0;
  int scansFinished = 0;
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

// One whole peer. Encipher before the first exchange when a test needs it.
struct serverTestPeer {
  serverTestPeer(const QString& name, const QString& ip, int32_t port) : ip(ip) {
    node = std::make_unique<XJnode>(nodeParametersIn(name, dir.path(), port), &passPhrase);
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
  // Nothing left to send: every outgoing delivery has ended.
  bool idle() { return messenger->envelopes->len() == 0 && node->sendQ.empty(); }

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

}  // namespace quillet
