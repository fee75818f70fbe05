// Whole peers on loopback addresses: a message through a server peer, the name-list exchange at
// the end of a scan and a server's push of its list, a server too busy to take more, a message
// that its recipient could not keep, and an administrator's push and a rename over enciphered
// exchanges.
#include <gtest/gtest.h>

#include <QDir>
#include <QTcpSocket>
#include <functional>
#include <limits>

#include "core/betaStuff.h"
#include "core/exceptions.h"
#include "core/testReports.h"
#include "messaging/XJmessengerServer.h"
#include "messaging/serverTestSupport.h"
#include "transport/TQXlistener.h"

namespace quillet {
namespace {

class serverNetworkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testApplication();
    XJstuff::XJNinitializeNetworking(&log.log);
    ips = loopbackAddresses(3);
    port = freePortOn(ips);
    ASSERT_GT(port, 0);
  }
  void TearDown() override {
    peers.clear();
    XJstuff::XJNinitializeNetworking(nullptr);
  }
  serverTestPeer& add(const QString& name) {
    peers.push_back(std::make_unique<serverTestPeer>(name, ips[int(peers.size())], port));
    EXPECT_TRUE(spinUntil([&] { return bool(peers.back()->server->listenerIP); }));
    return *peers.back();
  }
  // On loopback every connection comes from 127.0.0.1, where peers record each other when a
  // message arrives: the first peer listens there so that answers to it arrive.
  void useLoopbackHome() {
    ips[0] = "127.0.0.1";
    port = freePortOn(ips);
    ASSERT_GT(port, 0);
  }
  // Enciphers both peers, makes `admin` an administrator of `peer`, and lets them meet.
  void administer(serverTestPeer& admin, serverTestPeer& peer) {
    admin.encipher();
    peer.encipher();
    peer.networking->set("adminNames", admin.node->myname);
    ASSERT_TRUE(admin.meet(peer));
  }
  bool logged(const QString& text) { return log.lines().filter(text).size() > 0; }

  testLog log{5};
  handClock later;  // a clock a test may give its peers; it outlives them
  QStringList ips;
  int32_t port = 0;
  std::vector<std::unique_ptr<serverTestPeer>> peers;
};

TEST_F(serverNetworkTest, AMessageTravelsThroughAServerPeer) {
  serverTestPeer& ann = add("Ann");
  serverTestPeer& srv = add("Srv");
  serverTestPeer& carl = add("Carl");
  srv.becomeServer();
  ASSERT_TRUE(ann.meet(srv));
  ASSERT_TRUE(ann.meet(carl));
  ASSERT_TRUE(srv.meet(carl));
  ann.messenger->directToServer = true;

  auto extras = std::make_shared<Dictionary>();
  extras->set("ZQtype", "mail");
  extras->set("Mreceived", "Zed");
  ann.messenger->sendAsync("1001", "hello", names("Carl"), nullptr, nullptr, extras, 2);
  ASSERT_TRUE(spinUntil([&] { return carl.filed.got.size() == 1; }));
  auto got = carl.filed.got[0];
  EXPECT_EQ(got->get("text").toString(), "hello");
  EXPECT_EQ(got->get("orig").toString(), "Ann");
  EXPECT_EQ(got->get("from").toString(), "Srv");
  EXPECT_EQ(got->get("fromFlags").toString(), "s");
  EXPECT_EQ(got->get("Mreceived").toString(), "Zed;Ann");
  EXPECT_EQ(got->get("hopCount").toInt(), 0);
  EXPECT_TRUE(got->get("hopCount").isInt());
  EXPECT_FALSE(got->defined("forward"));
  EXPECT_TRUE(logged("Arrival from Ann for forwarding to Carl"));

  // Ann's delivery names the server and whom it delivers to.
  ASSERT_TRUE(spinUntil([&] {
    auto d = ann.messenger->getDelivery("1001");
    return d && !d->isMessageNotDelvered();
  }));
  EXPECT_TRUE(ann.messenger->getDelivery("1001")->getDeliveryStatusAsString().contains(
      "Forwarded to Srv for delivery to Carl on"));
}

TEST_F(serverNetworkTest, MailWrittenToAPeerNotYetKnownLeavesWhenItIsFirstSeen) {
  serverTestPeer& ann = add("Ann");
  serverTestPeer& carl = add("Carl");
  auto extras = std::make_shared<Dictionary>();
  extras->set("ZQtype", "mail");
  ann.messenger->sendAsync("1101", "early", names("Carl"), nullptr, nullptr, extras, 2);
  spinFor(100);
  ASSERT_TRUE(ann.messenger->getDelivery("1101")->isMessagePending("Carl"));
  ASSERT_TRUE(ann.meet(carl));
  ASSERT_TRUE(spinUntil([&] { return carl.filed.got.size() == 1; }));
  EXPECT_EQ(carl.filed.got[0]->get("text").toString(), "early");
}

TEST_F(serverNetworkTest, APeerThatIsNoServerSendsBackWhatItIsAskedToForward) {
  useLoopbackHome();
  serverTestPeer& ann = add("Ann");
  serverTestPeer& bee = add("Bee");
  serverTestPeer& carl = add("Carl");
  ASSERT_TRUE(ann.meet(bee));
  ASSERT_TRUE(bee.meet(carl));
  // Ann believes Bee serves Carl, whom she has never heard from.
  std::shared_ptr<XJdestination> d;
  ann.node->destinations->makeIfNotDefined("Carl", d, "linux", "5.0", "", 1000);
  ann.dest("Bee")->flags = "s";
  d->setData("s", "Bee");
  auto extras = std::make_shared<Dictionary>();
  extras->set("ZQtype", "mail");
  ann.messenger->sendAsync("1002", "hello", names("Carl"), nullptr, nullptr, extras, 2);
  ASSERT_TRUE(spinUntil([&] { return logged("this peer is not a server"); }));
  // The mail comes back to its writer instead.
  ASSERT_TRUE(spinUntil([&] { return ann.filed.got.size() == 1; }));
  EXPECT_EQ(ann.filed.got[0]->get("ZQtype").toString(), "ret");
  EXPECT_TRUE(ann.filed.got[0]->get("text").toString().contains("this peer is not a server"));
  EXPECT_TRUE(carl.filed.got.empty());
  EXPECT_TRUE(bee.filed.got.empty());
}

TEST_F(serverNetworkTest, TheEndOfAScanBringsTheServersNameList) {
  useLoopbackHome();
  serverTestPeer& ann = add("Ann");
  serverTestPeer& srv = add("Srv");
  srv.becomeServer();
  ASSERT_TRUE(ann.meet(srv));
  // Meeting a server asks it for its list at once; Bee comes to the server only after that.
  spinFor(500);
  std::shared_ptr<XJdestination> bee;
  srv.node->destinations->makeIfNotDefined("Bee", bee, "linux", "5.0", "", 1000);
  bee->TCPIPdest.available = true;
  ASSERT_FALSE(ann.dest("Bee"));
  // As it would be off loopback: at the one address it answered our ping from.
  ann.dest("Srv")->TCPIPdest.ipAddr = srv.ip;
  ann.dest("Srv")->answeredPing = true;
  ann.networking->set("IPscanningRangeList", "127.0.0.20-21:3484:t=Lab,127.0.0.30-31:3484:f=Off");

  ann.messenger->scanNetwork();
  ann.messenger->scanNetwork();  // one scan at a time
  EXPECT_TRUE(ann.messenger->amScanning);
  ASSERT_TRUE(spinUntil([&] { return bool(ann.dest("Bee")); }));
  EXPECT_TRUE(ann.filed.calls.contains("scanFinished"));
  EXPECT_EQ(ann.dest("Bee")->getData("s"), "Srv");
  EXPECT_TRUE(ann.dest("Bee")->TCPIPdest.available);
  EXPECT_FALSE(ann.messenger->amScanning);
  EXPECT_FALSE(ann.messenger->scanner);
  EXPECT_EQ(ann.filed.calls.filter("scan").join(","), "scanStarting,scanFinished");
  // Without range scanning only the recorded addresses of known peers are pinged; with it the
  // active ranges first.
  EXPECT_EQ(ann.scanHost->pinged, QStringList{srv.ip});
  ann.scanHost->pinged.clear();
  ann.dest("Srv")->TCPIPdest.ipAddr = srv.ip;
  ann.networking->set("IPscanningActive", true);
  ann.messenger->scanNetwork();
  ASSERT_TRUE(spinUntil([&] { return ann.filed.calls.filter("scanFinished").size() == 2; }));
  EXPECT_EQ(ann.scanHost->pinged, (QStringList{"127.0.0.20", "127.0.0.21", srv.ip}));
}

// A server pushes its list when its directory changes, and a client that proved it takes the
// newcomer behind it without asking: its own requests are long out of date by then.
TEST_F(serverNetworkTest, AServersPushBringsANewcomerUnasked) {
  // On loopback every connection comes from 127.0.0.1: the server lives there, so that what it
  // sends comes from the address where it answered the client's ping.
  useLoopbackHome();
  serverTestPeer& srv = add("Srv");
  serverTestPeer& ann = add("Ann");
  srv.encipher();
  ann.encipher();
  srv.becomeServer();
  ASSERT_TRUE(ann.meet(srv));
  ASSERT_TRUE(spinUntil([&] { return ann.dest("Srv")->isProvenServer(); }));
  spinFor(500);
  // As it would be off loopback: the client at its own address.
  srv.dest("Ann")->TCPIPdest.ipAddr = ann.ip;
  srv.dest("Ann")->TCPIPdest.available = true;
  later.now = std::numeric_limits<int64_t>::max() / 2;
  ann.messenger->clock = &later;
  srv.messenger->clock = &later;  // its last push a minute and more ago
  std::shared_ptr<XJdestination> bee;
  srv.node->destinations->makeIfNotDefined("Bee", bee, "linux", "5.0", "", 1000);
  bee->TCPIPdest.available = true;
  ASSERT_FALSE(ann.dest("Bee"));

  srv.messenger->sendEntireNameList(false, QString());
  ASSERT_TRUE(spinUntil([&] { return bool(ann.dest("Bee")); }))
      << log.lines().join("\n").toStdString();
  EXPECT_EQ(ann.dest("Bee")->getData("s"), "Srv");
  EXPECT_TRUE(ann.dest("Bee")->TCPIPdest.available);
  EXPECT_FALSE(logged("refused settings"));
}

TEST_F(serverNetworkTest, AServerAtItsConnectionLimitIsAskedAgainNotTakenOffLine) {
  serverTestPeer& ann = add("Ann");
  serverTestPeer& srv = add("Srv");
  srv.becomeServer();
  // A call beyond the limits waits for a slot before it is refused; a short wait keeps this quick.
  srv.server->listenerIP->setWaitLimit(std::chrono::milliseconds(1000));
  ASSERT_TRUE(ann.meet(srv));
  // Meeting a server asks it for its name list: that exchange ends first.
  spinFor(500);
  ASSERT_TRUE(spinUntil([&] { return srv.server->receiveQ.empty(); }));
  // Connections from Ann's address (every loopback connection comes from 127.0.0.1) take all
  // that Srv allows from there.
  std::vector<std::unique_ptr<QTcpSocket>> others;
  for (int i = 0; i < TQXlistener::MaximumFromOneAddress; ++i) {
    others.push_back(std::make_unique<QTcpSocket>());
    others.back()->bind(QHostAddress("127.0.0.1"));
    others.back()->connectToHost(QHostAddress(srv.ip), static_cast<quint16>(port));
  }
  ASSERT_TRUE(spinUntil([&] { return srv.server->receiveQ.size() == others.size(); }));

  auto extras = std::make_shared<Dictionary>();
  extras->set("ZQtype", "mail");
  ann.messenger->sendAsync("1201", "busy?", names("Srv"), nullptr, nullptr, extras, 2);
  ASSERT_TRUE(spinUntil([&] { return logged("Delivery to Srv failed"); }));
  spinFor(200);
  // Srv is busy, not gone: it stays on-line with its clients, and the mail waits for it.
  EXPECT_TRUE(logged("too many connections"));
  EXPECT_TRUE(ann.node->destinations->isAvailable("Srv"));
  EXPECT_FALSE(logged("Srv went off-line"));
  EXPECT_TRUE(ann.messenger->getDelivery("1201")->isMessagePending("Srv"));
  EXPECT_TRUE(srv.filed.got.empty());

  // At the next round the mail goes, once Srv has room.
  others.clear();
  ASSERT_TRUE(spinUntil([&] { return srv.server->receiveQ.empty(); }));
  ann.messenger->retryHeldUntilTick();
  ASSERT_TRUE(spinUntil([&] { return srv.filed.got.size() == 1; }));
  EXPECT_EQ(srv.filed.got[0]->get("text").toString(), "busy?");
}

// A message its recipient could not keep (a fault of the recipient's while filing it, or a store
// it cannot write) is refused there, not answered as taken: it stays with its writer and goes
// at the next round, once the recipient can keep it.
TEST_F(serverNetworkTest, AMessageItsRecipientCouldNotKeepStaysWithItsWriter) {
  struct faultyClient : recordingMessengerClient {
    void XJmessengerClientNewMessage(std::shared_ptr<XJmessage>,
                                     std::shared_ptr<XJenvelope>) override {
      throw NilObjectException("no folder view");
    }
  };
  serverTestPeer& ann = add("Ann");
  serverTestPeer& carl = add("Carl");
  ASSERT_TRUE(ann.meet(carl));
  faultyClient faulty;
  const QString blocked = carl.dir.filePath("messages/1302");
  struct testCase {
    const char* id;
    QString refusal;
    bool reported;  // a fault of ours, not the disk's
    std::function<void()> fail, mend;
  };
  const testCase cases[] = {
      {"1301", "internal error", true, [&] { carl.messenger->client = &faulty; },
       [&] { carl.messenger->client = &carl.filed; }},
      {"1302", XJmessenger::kNotStored, false, [&] { ASSERT_TRUE(QDir().mkpath(blocked)); },
       [&] { ASSERT_TRUE(QDir(blocked).removeRecursively()); }},
  };
  auto extras = std::make_shared<Dictionary>();
  extras->set("ZQtype", "mail");
  for (const testCase& c : cases) {
    SCOPED_TRACE(c.id);
    testReports reports;
    log.content.clear();
    c.fail();
    ann.messenger->sendAsync(c.id, "keep me", names("Carl"), nullptr, nullptr, extras, 2);
    ASSERT_TRUE(spinUntil([&] { return logged("Delivery to Carl failed"); }));
    EXPECT_TRUE(logged("gave the error message: " + c.refusal));
    EXPECT_TRUE(ann.messenger->getDelivery(c.id)->isMessagePending("Carl"));
    EXPECT_TRUE(ann.messenger->messages->defined(c.id));
    EXPECT_FALSE(carl.filed.calls.contains(QStringLiteral("added %1 1").arg(c.id)));
    EXPECT_EQ(reports.quits, c.reported ? 1 : 0);
    if (c.reported) {
      ASSERT_EQ(reports.shown.size(), 1);
      EXPECT_TRUE(reports.shown[0].startsWith(
          "NilObjectException in XJmessenger::XJreceiverClientReceiveMessage"))
          << reports.shown[0].toStdString();
    }

    c.mend();
    if (c.reported) {
      // Carl's program is on its way to its end after the bug: it takes nothing more, and the
      // message stays with its writer until Carl's program has started again.
      log.content.clear();
      ann.messenger->retryHeldUntilTick();
      ASSERT_TRUE(spinUntil([&] { return logged("Delivery to Carl failed"); }));
      EXPECT_TRUE(logged("gave the error message: internal error"));
      EXPECT_TRUE(ann.messenger->getDelivery(c.id)->isMessagePending("Carl"));
      betaStuff::forgetCaughtBug();
    }
    ann.messenger->retryHeldUntilTick();
    ASSERT_TRUE(
        spinUntil([&] { return !ann.messenger->getDelivery(c.id)->isMessageNotDelvered(); }));
    EXPECT_TRUE(carl.filed.calls.contains(QStringLiteral("added %1 1").arg(c.id)));
  }
}

TEST_F(serverNetworkTest, AnAdministratorsPushAndARenameOverEncipheredExchanges) {
  serverTestPeer& boss = add("Boss");
  serverTestPeer& bee = add("Bee");
  ASSERT_NO_FATAL_FAILURE(administer(boss, bee));

  boss.networking->set("useUDPscan", false);
  XJmessengerServer::settingsDictionary settings;
  settings.set("ZQnet", boss.networking.get());
  boss.messenger->sendControlMailSettings(settings, names("Bee;Boss"), "", false, true);
  ASSERT_TRUE(spinUntil([&] { return !bee.networking->get("useUDPscan").toBool(); }));

  // Our own rename reaches the others from our old name.
  boss.messenger->sendControlMailChangeName("Boss", "Boz", names("Bee"));
  boss.messenger->handleNameChange("Boss", "Boz", 0);
  EXPECT_EQ(boss.node->myname, "Boz");
  ASSERT_TRUE(spinUntil([&] { return bool(bee.dest("Boz")); }));
  EXPECT_FALSE(bee.dest("Boss"));
  EXPECT_FALSE(logged("refused"));
}

// The administration window's rename of another user: sent to everyone, the renamed user and
// ourselves included. We rename at once; the renamed peer still hears of it under its old name.
TEST_F(serverNetworkTest, AnAdministratorRenamesAnotherUser) {
  serverTestPeer& boss = add("Boss");
  serverTestPeer& bee = add("Bee");
  ASSERT_NO_FATAL_FAILURE(administer(boss, bee));

  boss.messenger->sendControlMailChangeName("Bee", "Bea", names("Bee;Boss"));
  EXPECT_TRUE(boss.dest("Bea"));
  EXPECT_FALSE(boss.dest("Bee"));
  ASSERT_TRUE(spinUntil([&] { return bee.node->myname == "Bea"; }));
  EXPECT_TRUE(bee.dest("Bea"));
  EXPECT_FALSE(bee.dest("Bee"));
  EXPECT_FALSE(logged("refused"));
}

// Carl's address was handed on to Bee's machine: Bee refuses Carl's mail, which waits for Carl,
// off-line there, and goes as soon as Carl is heard from elsewhere, not at the next tick.
TEST_F(serverNetworkTest, MailRefusedForAUserWhoIsNotThereGoesWhenHeIsHeardElsewhere) {
  serverTestPeer& ann = add("Ann");
  serverTestPeer& bee = add("Bee");
  ann.messenger->expirationQueue = std::make_unique<ticklessQueue>(*ann.messenger);
  ann.node->destinations->addTCPIP("Carl", bee.ip, true, "linux", "5.0", "", true);
  auto extras = std::make_shared<Dictionary>();
  extras->set("ZQtype", "mail");
  ann.messenger->sendAsync("2001", "are you there, Carl?", names("Carl"), nullptr, nullptr, extras,
                           0);
  const auto failed = [&] { return log.lines().filter("Delivery to Carl failed"); };
  ASSERT_TRUE(spinUntil([&] { return failed().size() == 1; }));
  EXPECT_TRUE(failed().first().endsWith("no user of that name here)"));
  EXPECT_FALSE(ann.node->destinations->isAvailable("Carl"));
  EXPECT_TRUE(bee.filed.got.empty());
  ASSERT_TRUE(ann.messenger->getDelivery("2001"));

  serverTestPeer& carl = add("Carl");
  ann.node->destinations->addTCPIP("Carl", carl.ip, true, "linux", "5.0", "", true);
  ASSERT_TRUE(spinUntil([&] { return carl.filed.got.size() == 1; }));
  EXPECT_EQ(carl.filed.got[0]->get("text").toString(), "are you there, Carl?");
  EXPECT_EQ(failed().size(), 1);
}

}  // namespace
}  // namespace quillet
