#pragma once
// For tests only: peers made of a real node, server and messenger on their own loopback
// addresses and data folders, a messenger client that writes down every call, and a clock of
// total seconds that tests move by hand.
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "core/dateUtilities.h"
#include "core/listUtilities.h"
#include "core/testApplication.h"
#include "directory/XJdestination.h"
#include "directory/XJdestinationList.h"
#include "messages/XJenvelope.h"
#include "messaging/XJmessenger.h"
#include "transport/XJnode.h"
#include "transport/XJnodeClient.h"
#include "transport/XJserver.h"
#include "transport/nodeFolderSupport.h"

namespace quillet {

// Runs the event loop until `done` holds or the time is up.
template <class Condition>
bool spinUntil(Condition done, int ms = kOutcomeWaitMs) {
  return QTest::qWaitFor(done, ms);
}

// Runs the event loop for `ms` milliseconds.
inline void spinFor(int ms) { QTest::qWait(ms); }

inline list names(const QString& text) { return listUtilities::splitList(text, ";"); }

// Every call, as one line: "deleted <id> <folder>", "added <id> <folder>", "changed <id>
// <status>", "new <id>", "folder <folder>", "cancel <ids>", "changing <id> <status>",
// "scanFinished", "scanStarting".
struct recordingMessengerClient : XJmessengerClient {
  void XJmessengerClientNewMessage(std::shared_ptr<XJmessage>,
                                   std::shared_ptr<XJenvelope> envelope) override {
    calls << "new " + envelope->id;
  }
  void XJmessengerClientFolderChanged(int32_t folderID) override {
    calls << "folder " + QString::number(folderID);
  }
  void XJmessengerClientMessageChanged(std::shared_ptr<XJenvelope> envelope) override {
    calls << "changed " + envelope->id + " " + envelope->status;
  }
  void XJmessengerClientMessageAddedToFolder(std::shared_ptr<XJenvelope> envelope) override {
    calls << "added " + envelope->id + " " + QString::number(envelope->folderID);
  }
  void XJmessengerClientMessageDeletedFromFolder(const QString& id, int32_t folderID) override {
    calls << "deleted " + id + " " + QString::number(folderID);
  }
  bool XJmessengerClientCancelAutoDelete(const QStringList& ids) override {
    calls << "cancel " + ids.join(",");
    return veto;
  }
  void XJmessengerClientNetworkScanFinished() override { calls << "scanFinished"; }
  void XJmessengerClientNetworkScanStarting() override { calls << "scanStarting"; }
  void XJmessengerClientChangingMessageStatus(std::shared_ptr<XJenvelope> envelope,
                                              const QString& status) override {
    calls << "changing " + envelope->id + " " + envelope->status + ">" + status;
  }
  QStringList calls;
  bool veto = false;
};

// The clock every test peer reads: the real time plus a shift the test sets.
inline double& clockShift() {
  static double shift = 0;
  return shift;
}
// Sets the clock every test peer reads to `date` now, so that the time a busy machine held the
// test back since then does not count.
inline void clockAt(double date) { clockShift() = date - dateUtilities::nowTotalSeconds(); }

struct messengerPeer {
  messengerPeer(const QString& name, const QString& ip, int32_t port) : name(name), ip(ip) {
    auto parameters = nodeParametersIn(name, dir.path(), port);
    parameters.realSendToSelf = true;  // as the program runs
    node = std::make_unique<XJnode>(parameters, &nodeClient);
    messenger = std::make_unique<XJmessenger>(
        dir.path(), node.get(), &client, false, QString(),
        [] { return dateUtilities::nowTotalSeconds() + clockShift(); });
    messenger->returnAfterDelta = 10;
    server = std::make_unique<XJserver>(port, *node, false, false, serverAddresses::loopback(ip));
    listen();
  }
  ~messengerPeer() {
    server->stopListening();
    messenger.reset();
    node->close();
  }
  void listen() { server->startIPlistener(); }
  // `other` becomes known to this peer as on-line at its address.
  void knows(const messengerPeer& other) {
    node->destinations->addTCPIP(other.name, other.ip, true, "linux", "5.0", "", true);
  }

  QString name;
  QString ip;
  QTemporaryDir dir;
  noCipherClient nodeClient;
  recordingMessengerClient client;
  std::unique_ptr<XJnode> node;
  std::unique_ptr<XJmessenger> messenger;
  std::unique_ptr<XJserver> server;
};

}  // namespace quillet
