#pragma once
// For tests only: both ends of the peer exchange on loopback addresses. A host that serves
// receive connections from a real listener (with a fake cipher holder, a real destination list
// and an attachments folder of its own), a sending node, a sender client that writes down
// outcomes, a clock driven by hand, and a raw peer for bytes no honest peer would send.
#include <QDir>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <vector>

#include "core/testApplication.h"
#include "core/testLog.h"
#include "directory/TCPIPaddress.h"
#include "directory/testDestinationList.h"
#include "messages/XJmessage.h"
#include "transport/TQXlistener.h"
#include "transport/XJnode.h"
#include "transport/XJreceiveConn.h"
#include "transport/XJreceiveHost.h"
#include "transport/XJsendConn.h"
#include "transport/XJsenderClient.h"
#include "transport/XJstuff.h"
#include "transport/fakeCrypterHolder.h"
#include "transport/listenerClient.h"
#include "transport/receiveMemoryBudget.h"

namespace quillet {

inline constexpr int connWaitMs = kOutcomeWaitMs;
inline const QString receiverIP = QStringLiteral("127.0.0.3");
inline const QString peerIP = QStringLiteral("127.0.0.2");

class manualClock : public tickClock {
 public:
  int64_t ticks() const override { return now; }
  int64_t now = 1000;
};

// The server's side: accepts on receiverIP and answers as a node does.
class fakeReceiveHost : public XJreceiveHost, public listenerClient {
 public:
  fakeReceiveHost() {
    // The user the senders' messages are for: the name that seals its answers.
    setup.node.myname = QStringLiteral("Bee");
    list = setup.makeList();
    listen = std::make_unique<TQXlistener>(this, QHostAddress(receiverIP), 0);
  }

  receiveReply handleMessage(std::shared_ptr<XJmessage> message) override {
    received.push_back(message);
    if (!message->defined(QStringLiteral("type")))
      return receiveReply::refused(QStringLiteral("no type!"));
    const QString type = message->get(QStringLiteral("type")).toString();
    if (type == QLatin1String("ping"))
      return receiveReply::taken(setup.node.myname + QStringLiteral("\r\nlinux\r\n5.1\r\ns\r\n"));
    if (type == QLatin1String("msg")) return receiveReply::taken();
    return receiveReply::refused(QStringLiteral("unknown message type"));
  }
  bool refreshesSender(std::shared_ptr<XJmessage>) override { return !repeats; }
  XJdestinationList* receiveDestinations() override { return list.get(); }
  QString receiveSealName(XJmessage*) override { return setup.node.myname; }
  QString receiveAttachmentsFolder() override { return attachments.path(); }
  crypterHolder& receiveCrypterHolder() override { return holder; }
  std::shared_ptr<receiveMemoryBudget> receiveMemory() override { return memory; }
  void receiveDeQueue(XJreceiveConn& conn) override {
    std::erase_if(receiveQ, [&](const auto& c) { return c.get() == &conn; });
  }
  void pingAnswered(const QString& address) override { pingedBy << address; }

  void listenerClose() override {}
  void listenerBound() override {}
  void listenerNewConnection(std::shared_ptr<endpoint> e) override {
    auto c = XJreceiveConn::make(std::move(e), *this);
    if (freeBytes) c->bundleSink().freeBytes = freeBytes;
    receiveQ.push_back(std::move(c));
  }
  void listenerError(int32_t, listener&) override {}

  int32_t port() const { return listen->getPort(); }
  // Files and folders left in the attachments folder.
  QStringList kept() const {
    return QDir(attachments.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries);
  }

  destinationListTest setup;
  std::unique_ptr<countingList> list;
  fakeCrypterHolder holder;
  std::shared_ptr<receiveMemoryBudget> memory = std::make_shared<receiveMemoryBudget>();
  QTemporaryDir attachments;
  std::unique_ptr<TQXlistener> listen;
  std::vector<std::shared_ptr<XJreceiveConn>> receiveQ;
  std::vector<std::shared_ptr<XJmessage>> received;
  QStringList pingedBy;  // addresses whose pings were answered
  bool repeats = false;  // every message counts as taken before: none refreshes its sender
  std::function<int64_t(const QString&)> freeBytes;
};

// Outcomes as "msgID dest: error", and their endings.
class recordingSender : public XJsenderClient {
 public:
  void XJsenderClientFinished(XJsendConn* conn, const QString& msgID, const QString& destName,
                              const QString& error) override {
    finished << msgID + " " + destName + ": " + error;
    if (conn) endings.push_back(conn->outcome());
  }
  void XJsenderClientStarting(XJsendConn*, const QString& msgID, const QString&) override {
    starting << msgID;
  }
  QStringList finished;
  QStringList starting;
  std::vector<XJsendConn::ending> endings;  // of each report that came with its connection
};

// The sending side: a node with a destination list, and what it takes to send one message.
class sendingSide {
 public:
  sendingSide() {
    node.myname = QStringLiteral("Ann");
    node.destinations = setup.makeList();
  }

  static XJmessage makeMessage(const QString& id, const QString& text) {
    XJmessage m(QStringLiteral("msg"),
                messageOrigin{QStringLiteral("linux"), QStringLiteral("5.0"), QString(),
                              QStringLiteral("Ann")},
                QStringLiteral("Bee"));
    m.set(QStringLiteral("id"), variant(id));
    m.set(QStringLiteral("text"), variant(text));
    return m;
  }

  std::shared_ptr<XJsendConn> send(XJmessage& m, const QString& ip, int32_t port) {
    TCPIPaddress address(ip, port, node.makeTCPendpoint);
    address.name = QStringLiteral("Bee");
    return XJsendConn::make(m, address, QStringLiteral("any"), node, nullptr, &client, clock);
  }

  // Sends and waits for the outcome; the outcome text, or "(none)".
  QString deliver(XJmessage m, const QString& ip, int32_t port) {
    const auto before = client.finished.size();
    send(m, ip, port);
    if (!QTest::qWaitFor([&] { return client.finished.size() > before; }, connWaitMs))
      return QStringLiteral("(none)");
    return client.finished.last().section(": ", 1);
  }

  destinationListTest setup;
  XJnode node;
  recordingSender client;
  manualClock clock;
};

// A peer that writes `bytes` from peerIP and returns every byte of the reply that came before
// CR LF "." CR LF (included) or before the wait ran out.
inline QByteArray rawExchange(int32_t port, const QByteArray& bytes, qsizetype step = 0) {
  QTcpSocket s;
  s.bind(QHostAddress(peerIP));
  s.connectToHost(QHostAddress(receiverIP), static_cast<quint16>(port));
  if (!s.waitForConnected(connWaitMs)) return "(no connection)";
  if (step <= 0) step = bytes.size() + 1;
  for (qsizetype at = 0; at < bytes.size(); at += step) {
    s.write(bytes.mid(at, step));
    s.flush();
    if (step < bytes.size()) QTest::qWait(0);
  }
  QByteArray reply;
  (void)QTest::qWaitFor(
      [&] {
        reply += s.readAll();
        return reply.contains("\r\n.\r\n") || s.state() != QAbstractSocket::ConnectedState;
      },
      connWaitMs);
  return reply;
}

}  // namespace quillet
