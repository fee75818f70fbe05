// Two whole peers on loopback addresses, each with its node, server, the application's messenger
// and its message road, so that automatic replies travel the real send path.
#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTcpServer>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <thread>

#include "app/QuilletMessenger.h"
#include "app/messageRoad.h"
#include "app/messageRoadFakes.h"
#include "app/quilletMessengerHost.h"
#include "app/threadPeer.h"
#include "core/testApplication.h"
#include "directory/XJdestinationList.h"
#include "messages/XJmessage.h"
#include "messaging/messengerTestSupport.h"
#include "transport/XJnode.h"
#include "transport/XJnodeClient.h"
#include "transport/XJserver.h"
#include "transport/nodeFolderSupport.h"

namespace quillet {
namespace {

// One peer: what the road hands its recording messenger goes out through the peer's own
// messenger, and that messenger hands arrivals to the road.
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
  void showReturnedMail(const QString& note) override { road.queueReturnedNote(note); }
  ZQgroups* groupsStore() override { return nullptr; }
  preferencesOrdered* zibBacksStore() override { return nullptr; }
  preferencesOrdered* autoRepliesStore() override { return nullptr; }
  void playSendSound() override {}

  QString name, ip;
  roadFakes::host fakes;
  messageRoad road{fakes, fakes.messenger, fakes.fields()};
  noCipherClient nodeClient;
  recordingMessengerClient client;  // the application object's calls matter not here
  std::unique_ptr<XJnode> node;
  std::unique_ptr<QuilletMessenger> messenger;
  std::unique_ptr<XJserver> server;
};

TEST(messageRoadLoopback, TheAnswerLeavesBeforeAnyWindowWorkOfItsMessage) {
  roadFakes::engineLog logged;
  const QString ip = QStringLiteral("127.0.0.4");
  QTcpServer probe;
  ASSERT_TRUE(probe.listen(QHostAddress(ip), 0));
  const int32_t port = probe.serverPort();
  probe.close();
  roadPeer bob("Bob", ip, port);

  // The window work of the arrival holds the loop (a long layout), or waits on a person in a
  // nested loop (the hang-up's archive note): either way the sender has its answer already.
  struct workCase {
    const char* type;
    bool nestedLoop;
  };
  int id = 7000;
  for (const workCase& c : {workCase{"alert", false}, workCase{"hang", true}}) {
    std::unique_ptr<threadPeer> ann;
    bool worked = false, answeredBefore = false;
    bob.fakes.main.onWork = [&] {
      if (worked) return;
      worked = true;
      QDeadlineTimer deadline(3000);
      if (c.nestedLoop) {
        QEventLoop dialog;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, &dialog, [&] {
          if (ann->answered || deadline.hasExpired()) dialog.quit();
        });
        poll.start(10);
        dialog.exec();
      } else {
        while (!ann->answered && !deadline.hasExpired())
          std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
      answeredBefore = ann->answered;
    };
    XJmessage message("msg", messageOrigin{"linux", "5.0", "", "Ann"}, "Bob");
    message.set("id", QString::number(++id));
    message.set("orig", "Ann");
    message.set("ZQtype", c.type);
    message.set("text", c.nestedLoop ? "" : "hello");
    ann = std::make_unique<threadPeer>(ip, port, wireOf(message));
    ASSERT_TRUE(QTest::qWaitFor([&] { return worked && ann->answered; }, kOutcomeWaitMs)) << c.type;
    EXPECT_TRUE(answeredBefore) << c.type;
    EXPECT_TRUE(ann->reply.startsWith("+")) << c.type << " " << ann->reply.toStdString();
    ann.reset();
    bob.fakes.main.onWork = nullptr;
  }
  EXPECT_EQ(bob.fakes.alertWindows.size(), 1u);
  EXPECT_EQ(bob.fakes.main.transcript, QStringList{"Ann:  [Hang Up]"});
}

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

  outgoingMessage question{"alert", "are you free?"};
  question.recipients.append("Bob");
  ann.road.send(question);

  // Bob answers once; Ann shows the answer and sends nothing back.
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return ann.fakes.main.transcript.size() >= 1; }, kOutcomeWaitMs));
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
