// Whatever a peer answers, a writer sends one message to one address no more often than its
// retry spacing; a recipient whose program starts again at the same address still gets his mail
// within seconds.
#include <gtest/gtest.h>

#include <QTcpServer>
#include <QTcpSocket>
#include <cstdio>

#include "messaging/XJmessengerServer.h"
#include "messaging/serverTestSupport.h"
#include "transport/XJsendConn.h"

namespace quillet {
namespace {

// A host at a member's address: takes every connection, answers it as soon as bytes come with
// `reply` (then closes when `closeAfter`, or at once when `reply` is empty), and counts them.
class answeringHost {
 public:
  answeringHost(const QString& ip, int32_t port, QByteArray reply, bool closeAfter)
      : reply(std::move(reply)), closeAfter(closeAfter) {
    listening = server.listen(QHostAddress(ip), static_cast<quint16>(port));
    QObject::connect(&server, &QTcpServer::newConnection, [this] {
      while (QTcpSocket* s = server.nextPendingConnection()) {
        ++connections;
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
};

class sendSpacingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testApplication();
    XJstuff::XJNinitializeNetworking(&log.log);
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
                                                    cases[k].closeAfter));
    ASSERT_TRUE(hosts.back()->listening);
  }
  const auto nameOf = [](size_t k) { return QStringLiteral("Carl%1").arg(k); };
  // Each host keeps saying that its member is there, as its hellos and its answers to pings
  // would: whatever took the member off-line, he is on-line again within 100 ms.
  const auto heard = [&] {
    for (size_t k = 0; k < cases.size(); ++k)
      ann.node->destinations->addTCPIP(nameOf(k), ips[int(k) + 1], true, "linux", "5.0", "", true);
  };
  heard();
  for (size_t k = 0; k < cases.size(); ++k) sendText(ann, QString::number(3001 + k), nameOf(k));
  // 4.5 s: the first send, and a second 2 s after it for those nobody answered.
  for (int turn = 0; turn < 45; ++turn) {
    spinFor(100);
    heard();
  }
  std::vector<int> sent;
  for (size_t k = 0; k < cases.size(); ++k) {
    sent.push_back(hosts[k]->connections);
    std::printf("sends in 4.5 s: %d, answered with %s\n", sent[k], cases[k].what);
    SCOPED_TRACE(cases[k].what);
    // An answer holds the message until the next tick; no answer, for 2 s, then 4 s.
    const bool answered = !cases[k].closeAfter;
    EXPECT_EQ(sent[k], answered ? 1 : 2);
    EXPECT_TRUE(ann.messenger->getDelivery(QString::number(3001 + k))->isMessagePending(nameOf(k)));
  }
  // Held is not dropped: a peer that answered is asked again at the next tick of the deadlines.
  ann.messenger->retryHeldUntilTick();
  for (int turn = 0; turn < 5; ++turn) {
    spinFor(100);
    heard();
  }
  for (size_t k = 0; k < cases.size(); ++k) {
    SCOPED_TRACE(cases[k].what);
    const bool answered = !cases[k].closeAfter;
    EXPECT_EQ(hosts[k]->connections, sent[k] + (answered ? 1 : 0));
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
  // Bob's program is down for a moment: the send finds nobody listening, and takes him off-line.
  bob.server->stopListening();
  sendText(ann, "4001", "Bob");
  ASSERT_TRUE(spinUntil([&] { return !ann.node->destinations->isAvailable("Bob"); }));
  QElapsedTimer sinceFailure;
  sinceFailure.start();
  // It starts again at once at the same address, and answers the ping its hello brings.
  bob.server->startIPlistener();
  ASSERT_TRUE(spinUntil([&] { return bool(bob.server->listenerIP); }));
  ASSERT_TRUE(ann.meet(bob));
  ASSERT_TRUE(spinUntil([&] { return bob.filed.got.size() == 1; }, 8000));
  EXPECT_LT(sinceFailure.elapsed(), 4000);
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
  answeringHost host(ips[1], port, "- no user of that name here\r\n.\r\n", false);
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
  ASSERT_TRUE(spinUntil([&] { return carl.filed.got.size() == 1; }, 2000));
  EXPECT_EQ(host.connections, 1);
}

}  // namespace
}  // namespace quillet
