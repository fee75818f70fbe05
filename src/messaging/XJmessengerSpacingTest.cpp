// Whatever a peer answers, a writer sends one message to one address no more often than its
// retry spacing; a recipient whose program starts again at the same address still gets his mail
// within seconds.
//
// Sends are timed as they reach their peers, and the ticks of the deadlines come only when a test
// gives one: a busy machine may hold a test back for any time, never a send sooner. What must
// come soon is timed on the event loop's clock (loopTicks), where a busy machine makes nothing
// seem sooner or later than the program's own timers saw it.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <cstdio>

#include "core/loopTicks.h"
#include "messaging/XJmessengerServer.h"
#include "messaging/serverTestSupport.h"
#include "transport/XJsendConn.h"

namespace quillet {
namespace {

using namespace std::chrono_literals;

// Milliseconds since the first call.
qint64 nowMs() {
  static const QElapsedTimer clock = [] {
    QElapsedTimer started;
    started.start();
    return started;
  }();
  return clock.elapsed();
}

// A host at a member's address: takes every connection, answers it as soon as bytes come with
// `reply` (then closes when `closeAfter`, or at once when `reply` is empty), and notes when each
// came, on the wall and on `ticks`.
class answeringHost {
 public:
  answeringHost(const QString& ip, int32_t port, QByteArray reply, bool closeAfter,
                const loopTicks& ticks)
      : reply(std::move(reply)), closeAfter(closeAfter) {
    listening = server.listen(QHostAddress(ip), static_cast<quint16>(port));
    QObject::connect(&server, &QTcpServer::newConnection, [this, &ticks] {
      while (QTcpSocket* s = server.nextPendingConnection()) {
        ++connections;
        cameAt << nowMs();
        ticksAt << ticks.now();
        QObject::connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
        QObject::connect(s, &QTcpSocket::readyRead, [this, s] {
          s->readAll();
          if (s->property("answered").toBool()) return;
          s->setProperty("answered", true);
          if (!this->reply.isEmpty()) s->write(this->reply);
          if (this->reply.isEmpty() || this->closeAfter) s->disconnectFromHost();
        });
      }
    });
  }

  QTcpServer server;
  QByteArray reply;
  bool closeAfter;
  bool listening = false;
  int connections = 0;
  QList<qint64> cameAt;
  QList<int> ticksAt;
};

class sendSpacingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testApplication();
    XJstuff::XJNinitializeNetworking(&log.log);
    ticks = std::make_unique<loopTicks>(100ms);
  }
  void TearDown() override {
    hosts.clear();
    peers.clear();
    XJstuff::XJNinitializeNetworking(nullptr);
  }
  serverTestPeer& add(const QString& name, const QString& ip) {
    peers.push_back(std::make_unique<serverTestPeer>(name, ip, port));
    EXPECT_TRUE(spinUntil([&] { return bool(peers.back()->server->listenerIP); }));
    return *peers.back();
  }
  void sendText(serverTestPeer& from, const QString& id, const QString& to) {
    auto extras = std::make_shared<Dictionary>();
    extras->set("ZQtype", "mail");
    from.messenger->sendAsync(id, "are you there?", names(to), nullptr, nullptr, extras, 2);
  }

  testLog log{5};
  // A peer's program that starts again is back within seconds, and its mail should follow.
  static constexpr std::chrono::milliseconds kBackWithin{5000};
  std::unique_ptr<loopTicks> ticks;
  int32_t port = 0;
  std::vector<std::unique_ptr<serverTestPeer>> peers;
  std::vector<std::unique_ptr<answeringHost>> hosts;
};

TEST_F(sendSpacingTest, WhateverAPeerAnswersAMessageGoesToItsAddressNoMoreOftenThanItsSpacing) {
  struct answerCase {
    const char* what;
    QByteArray reply;
    bool closeAfter;
  };
  const std::vector<answerCase> cases = {
      {"a refusal near the one for a user who is not there",
       "-  no user of that name here\r\n.\r\n", false},
      {"the refusal for a user who is not there", "- no user of that name here\r\n.\r\n", false},
      {"another refusal", "- anything\r\n.\r\n", false},
      {"a refusal without text", "-\r\n.\r\n", false},
      {"garbage", "what?\r\n.\r\n", false},
      {"garbage, then the connection closed", "what?", true},
      {"nothing, the connection closed", "", true},
      {"a reply too long", "-" + QByteArray(XJsendConn::maxReply + 10, 'x'), false},
      {"a plain \"+\" to an enciphered message", "+\r\n.\r\n", false},
  };
  const QStringList ips = loopbackAddresses(int(cases.size()) + 1);
  port = freePortOn(ips);
  ASSERT_GT(port, 0);
  serverTestPeer& ann = add("Ann", ips[0]);
  // Enciphered, so that a plain "+" cannot deliver.
  ann.encipher();
  for (size_t k = 0; k < cases.size(); ++k) {
    hosts.push_back(std::make_unique<answeringHost>(ips[int(k) + 1], port, cases[k].reply,
                                                    cases[k].closeAfter, *ticks));
    ASSERT_TRUE(hosts.back()->listening);
  }
  const auto nameOf = [](size_t k) { return QStringLiteral("Carl%1").arg(k); };
  // Each host keeps saying that its member is there, as its hellos and its answers to pings
  // would: whatever took the member off-line, he is on-line again within 100 ms.
  const auto heard = [&] {
    for (size_t k = 0; k < cases.size(); ++k)
      ann.node->destinations->addTCPIP(nameOf(k), ips[int(k) + 1], true, "linux", "5.0", "", true);
  };
  ann.messenger->expirationQueue = std::make_unique<ticklessQueue>(*ann.messenger);
  heard();
  for (size_t k = 0; k < cases.size(); ++k) sendText(ann, QString::number(3001 + k), nameOf(k));
  // The first send, and a second 2 s after it for those nobody answered.
  const auto answered = [&](size_t k) { return !cases[k].closeAfter; };
  ASSERT_TRUE(spinUntil([&] {
    heard();
    spinFor(100);
    for (size_t k = 0; k < cases.size(); ++k)
      if (hosts[k]->connections < (answered(k) ? 1 : 2)) return false;
    return true;
  }));
  std::vector<int> sent;
  for (size_t k = 0; k < cases.size(); ++k) {
    sent.push_back(hosts[k]->connections);
    std::printf("sends before a tick: %d, answered with %s\n", sent[k], cases[k].what);
    SCOPED_TRACE(cases[k].what);
    // An answer holds the message until the next tick.
    if (answered(k)) {
      EXPECT_EQ(sent[k], 1);
    }
    EXPECT_TRUE(ann.messenger->getDelivery(QString::number(3001 + k))->isMessagePending(nameOf(k)));
  }
  // Held is not dropped: a peer that answered is asked again at the next tick of the deadlines.
  ann.messenger->retryHeldUntilTick();
  ASSERT_TRUE(spinUntil([&] {
    heard();
    spinFor(100);
    for (size_t k = 0; k < cases.size(); ++k)
      if (answered(k) && hosts[k]->connections < 2) return false;
    return true;
  }));
  for (size_t k = 0; k < cases.size(); ++k) {
    SCOPED_TRACE(cases[k].what);
    if (answered(k)) {
      EXPECT_EQ(hosts[k]->connections, sent[k] + 1);
    }
    // No answer: for 2 s, then 4 s, however long the test took.
    const QList<qint64>& at = hosts[k]->cameAt;
    for (qsizetype i = 1; !answered(k) && i < at.size(); ++i)
      EXPECT_GE(at[i] - at[i - 1], i == 1 ? 2000 : 4000) << i;
    // Yet soon enough for a peer whose program starts again there.
    const QList<int>& ticksAt = hosts[k]->ticksAt;
    if (!answered(k)) {
      ASSERT_GE(ticksAt.size(), 2);
      EXPECT_LE(ticksAt[1] - ticksAt[0], ticks->in(kBackWithin));
    }
  }
}

TEST_F(sendSpacingTest, ARecipientWhoseProgramStartsAgainAtTheSameAddressGetsHisMail) {
  const QStringList ips = loopbackAddresses(2);
  port = freePortOn(ips);
  ASSERT_GT(port, 0);
  serverTestPeer& ann = add("Ann", ips[0]);
  serverTestPeer& bob = add("Bob", ips[1]);
  ASSERT_TRUE(ann.meet(bob));
  ann.messenger->returnAfterDelta = 10;
  // Nothing goes at a tick: what reaches Bob goes at the end of the spacing of its one failure.
  ann.messenger->expirationQueue = std::make_unique<ticklessQueue>(*ann.messenger);
  const auto failures = [&] { return log.lines().filter("Delivery to Bob failed").size(); };
  // Bob's program is down for a moment: the send finds nobody listening, and takes him off-line.
  bob.server->stopListening();
  const int sentAt = ticks->now();
  sendText(ann, "4001", "Bob");
  ASSERT_TRUE(spinUntil([&] { return !ann.node->destinations->isAvailable("Bob"); }));
  // It starts again at once at the same address, and answers the ping its hello brings.
  bob.server->startIPlistener();
  ASSERT_TRUE(spinUntil([&] { return bool(bob.server->listenerIP); }));
  ASSERT_TRUE(ann.meet(bob));
  ASSERT_TRUE(spinUntil([&] { return bob.filed.got.size() == 1; }));
  EXPECT_LE(ticks->now() - sentAt, ticks->in(kBackWithin));
  EXPECT_EQ(failures(), 1);
  EXPECT_EQ(bob.filed.got[0]->get("text").toString(), "are you there?");
  ASSERT_TRUE(spinUntil([&] {
    auto d = ann.messenger->getDelivery("4001");
    return d && !d->isMessageNotDelvered();
  }));
}

TEST_F(sendSpacingTest, AHeldMessageGoesAtOnceWhenItsRecipientIsHeardAtANewAddress) {
  const QStringList ips = loopbackAddresses(3);
  port = freePortOn(ips);
  ASSERT_GT(port, 0);
  serverTestPeer& ann = add("Ann", ips[0]);
  // Nothing goes at a tick: what reaches Carl goes when he is heard.
  ann.messenger->expirationQueue = std::make_unique<ticklessQueue>(*ann.messenger);
  answeringHost host(ips[1], port, "- no user of that name here\r\n.\r\n", false, *ticks);
  ASSERT_TRUE(host.listening);
  const auto heardAt = [&](const QString& ip) {
    ann.node->destinations->addTCPIP("Carl", ip, true, "linux", "5.0", "", true);
  };
  heardAt(ips[1]);
  sendText(ann, "5001", "Carl");
  ASSERT_TRUE(spinUntil([&] { return !ann.node->destinations->isAvailable("Carl"); }));
  // The host says again that Carl is there, and the message waits...
  heardAt(ips[1]);
  spinFor(500);
  EXPECT_EQ(host.connections, 1);
  // ...until Carl is heard from where he is, on-line all along for the directory.
  serverTestPeer& carl = add("Carl", ips[2]);
  heardAt(ips[2]);
  ASSERT_TRUE(spinUntil([&] { return carl.filed.got.size() == 1; }));
  EXPECT_EQ(host.connections, 1);
}

}  // namespace
}  // namespace quillet
