// Two whole peers on loopback addresses, each with its node, server, the application's messenger
// and its message road, so that automatic replies travel the real send path.
#include <gtest/gtest.h>

#include <QTcpServer>
#include <QTest>

#include "app/QuilletMessenger.h"
#include "app/messageRoad.h"
#include "app/messageRoadFakes.h"
#include "app/quilletMessengerHost.h"
#include "directory/XJdestinationList.h"
#include "messaging/messengerTestSupport.h"
#include "transport/XJnode.h"
#include "transport/XJnodeClient.h"
#include "transport/XJserver.h"
#include "transport/nodeFolderSupport.h"

namespace quillet {
namespace {

// One peer: the road's fake host sends through the peer's own messenger, and the messenger
// hands arrivals to the road.
struct roadPeer : quilletMessengerHost {
  roadPeer(const QString& name, const QString& ip, int32_t port) : name(name), ip(ip) {
    auto parameters = nodeParametersIn(name, fakes.dir.path(), port);
    parameters.realSendToSelf = true;
    node = std::make_unique<XJnode>(parameters, &nodeClient);
    messenger = std::make_unique<QuilletMessenger>(fakes.dir.filePath("Data"), node.get(), &client,
                                                   false, QString());
    messenger->returnAfterDelta = 10;
    messenger->host = this;
    server = std::make_unique<XJserver>(port, *node, false, false, serverAddresses::loopback(ip));
    server->startIPlistener();
    fakes.onSend = [this](const roadFakes::sentMail& mail) {
      list to;
      for (const QString& n : mail.recipients) to.append(n);
      messenger->sendAsync(mail.id, mail.text, to, nullptr, nullptr, mail.extraKeys, 0);
    };
  }
  ~roadPeer() override {
    server->stopListening();
    messenger.reset();
    node->close();
  }
  void knows(const roadPeer& other) {
    node->destinations->addTCPIP(other.name, other.ip, true, "linux", "5.0", "", true);
  }

  void handleMessageArrival(std::shared_ptr<XJmessage> message) override {
    road.handleMessageArrival(std::move(message));
  }
  arrivalMainWindow* mainWindow() override { return &fakes.main; }
  ZQgroups* groupsStore() override { return nullptr; }
  preferencesOrdered* zibBacksStore() override { return nullptr; }
  preferencesOrdered* autoRepliesStore() override { return nullptr; }
  void playSendSound() override {}

  QString name, ip;
  roadFakes::host fakes;
  messageRoad road{fakes, fakes.fields()};
  noCipherClient nodeClient;
  recordingMessengerClient client;  // the application object's calls matter not here
  std::unique_ptr<XJnode> node;
  std::unique_ptr<QuilletMessenger> messenger;
  std::unique_ptr<XJserver> server;
};

TEST(messageRoadLoopback, AutomaticRepliesCrossTheNetworkOnceAndAreNotAnswered) {
  roadFakes::engineLog logged;
  // A receiver records a sender at the address its connection came from, and connections on
  // loopback come from 127.0.0.1: so Ann listens there, and Bob's answer finds her.
  const QStringList ips = {QStringLiteral("127.0.0.1"), QStringLiteral("127.0.0.3")};
  QTcpServer probe, probe2;  // a port free on both addresses
  ASSERT_TRUE(probe.listen(QHostAddress(ips[0]), 0));
  ASSERT_TRUE(probe2.listen(QHostAddress(ips[1]), probe.serverPort()));
  const int32_t port = probe.serverPort();
  probe.close();
  probe2.close();
  roadPeer ann("Ann", ips[0], port);
  roadPeer bob("Bob", ips[1], port);
  ann.knows(bob);
  bob.knows(ann);
  ann.road.setAutoReplyActive("Lunch");
  bob.road.setAutoReplyActive("Meeting");
  bob.fakes.reply->text = "In a meeting";

  list to;
  to.append("Bob");
  ann.road.send("alert", "are you free?", to, nullptr, QString(), nullptr, false, nullptr, 0,
                false);

  // Bob answers once; Ann shows the answer and sends nothing back.
  ASSERT_TRUE(QTest::qWaitFor([&] { return ann.fakes.main.transcript.size() >= 1; }, 8000));
  QTest::qWait(500);
  EXPECT_EQ(bob.fakes.main.transcript,
            (QStringList{"Ann: are you free?", "Me: In a meeting (AutoReply)"}));
  EXPECT_EQ(ann.fakes.sent.size(), 1u);
  EXPECT_EQ(bob.fakes.sent.size(), 1u);
  ASSERT_EQ(ann.fakes.alertWindows.size(), 1u);  // announced as a new message
  EXPECT_EQ(ann.fakes.alertWindows[0]->conversation, QStringList{"In a meeting (AutoReply)"});
  EXPECT_EQ(ann.fakes.alertWindows[0]->message->get("ZQisAutoReply").toBool(), true);
}

}  // namespace
}  // namespace quillet
