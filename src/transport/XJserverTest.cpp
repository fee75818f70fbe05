#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QUdpSocket>

#include "core/testApplication.h"
#include "core/testLog.h"
#include "directory/TCPIPaddress.h"
#include "directory/XJdestinationList.h"
#include "messages/XJmessage.h"
#include "transport/TQXlistener.h"
#include "transport/UDPnotifier.h"
#include "transport/XJnode.h"
#include "transport/XJnodeClient.h"
#include "transport/XJnodeParameters.h"
#include "transport/XJserver.h"
#include "transport/XJstuff.h"
#include "transport/fakeBonjour.h"
#include "transport/helloPacket.h"

namespace quillet {
namespace {

struct noCrypterClient : XJnodeClient {
  std::shared_ptr<XJencryption> XJnodeClientMakeCrypter(const QString&, QString& error) override {
    error = "unknown encryption type";
    return nullptr;
  }
};

// Runs the event loop until `done` holds or two seconds have passed.
template <class Condition>
bool waitFor(Condition done) {
  QDeadlineTimer deadline(2000);
  while (!done() && !deadline.hasExpired())
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  return done();
}

// A node in a temporary folder whose pings are written down, and a server on loopback.
struct peer {
  peer(const QString& name, const QString& address, int32_t udpPort, bool udp = false) {
    XJnodeParameters p(name, "5.0");
    p.destListFile = dir.filePath("users");
    p.deletedNameFile = dir.filePath("deleted");
    p.privateNotesFile = dir.filePath("notes");
    p.port = udpPort;
    node = std::make_unique<XJnode>(p, &client);
    node->makeSendConn = [this](XJnode&, const sendRequest& r) {
      auto* tcp = dynamic_cast<TCPIPaddress*>(r.address.get());
      pings << (tcp ? tcp->address : QString());
      return std::shared_ptr<XJsendConn>();
    };
    // Port 0: the listener takes a free one; the notifier uses the node's port.
    server = std::make_unique<XJserver>(0, *node, udp, false, serverAddresses::loopback(address));
    server->restartDelay = 50;
    server->badLocalIPRestartDelay = 100;
  }
  QTemporaryDir dir;
  noCrypterClient client;
  std::unique_ptr<XJnode> node;
  std::unique_ptr<XJserver> server;
  QStringList pings;
};

// A UDP port for this test program, away from the usual ones.
int32_t udpPort() {
  return 40000 + static_cast<int32_t>(QCoreApplication::applicationPid() % 5000);
}

class serverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testApplication();
    XJstuff::XJNinitializeNetworking(&log.log);
    XJstuff::XJNbadLocalIP = false;
  }
  void TearDown() override {
    XJstuff::XJNbadLocalIP = false;
    XJstuff::XJNinitializeNetworking(nullptr);
  }
  testLog log{6};
};

TEST_F(serverTest, StartsNothingUntilAskedAndStopsEverything) {
  peer a("Ann", "127.0.0.2", udpPort());
  EXPECT_FALSE(a.server->listenerIP);
  EXPECT_EQ(a.server->getLocalIPaddress(), "");

  a.server->startListening();
  ASSERT_TRUE(a.server->listenerIP);
  EXPECT_TRUE(a.server->listenerIP->isListening());
  EXPECT_FALSE(a.server->notifier);  // UDP not wanted
  EXPECT_EQ(a.server->getLocalIPaddress(), "127.0.0.2");

  // Stopping and starting again reuses the listener with the current port.
  TQXlistener* first = a.server->listenerIP.get();
  a.server->stopIPlistener();
  EXPECT_FALSE(first->isListening());
  a.server->startIPlistener();
  EXPECT_EQ(a.server->listenerIP.get(), first);
  EXPECT_TRUE(first->isListening());

  // The notifier goes with stopListening even while UDP is not wanted.
  a.server->startUDPnotifier();
  EXPECT_TRUE(a.server->notifier);
  a.server->stopListening();
  EXPECT_FALSE(a.server->notifier);
  EXPECT_FALSE(first->isListening());

  a.server->setUseUDP(true);
  EXPECT_TRUE(a.server->notifier);
  a.server->setUseUDP(true);  // unchanged: nothing happens
  a.server->setUseUDP(false);
  EXPECT_FALSE(a.server->notifier);
}

TEST_F(serverTest, AFailedListenerIsRestartedAfterTheDelay) {
  peer a("Ann", "127.0.0.2", udpPort());
  QTcpServer squatter;
  ASSERT_TRUE(squatter.listen(QHostAddress("127.0.0.2"), 0));
  a.server->port = squatter.serverPort();
  a.server->startListening();
  ASSERT_TRUE(waitFor([&] { return a.server->IPListenerRestarter != nullptr; }));
  EXPECT_TRUE(
      log.lines().contains("XJserver\tlistening error, restarting listener in 0 seconds..."));
  squatter.close();
  EXPECT_TRUE(waitFor([&] { return a.server->listenerIP->isListening(); }));

  // An error of some other listener is not ours to restart.
  peer b("Bob", "127.0.0.3", udpPort());
  TQXlistener other(nullptr, QHostAddress("127.0.0.3"), 0);
  a.server->IPListenerRestarter.reset();
  a.server->listenerError(98, other);
  EXPECT_FALSE(a.server->IPListenerRestarter);
}

TEST_F(serverTest, UDPerrorsRestartTheNotifierWithinTheLimit) {
  peer a("Ann", "127.0.0.2", udpPort(), true);
  a.server->startListening();
  ASSERT_TRUE(a.server->notifier);
  for (int i = 1; i <= XJserver::maxUDPRestarts; ++i) {
    a.server->UDPerror(1);
    EXPECT_FALSE(a.server->notifier) << i;
    EXPECT_EQ(a.server->errorCount, i);
    ASSERT_TRUE(waitFor([&] { return a.server->notifier != nullptr; })) << i;
  }
  // The sixth in a row is left alone, and the count starts over.
  a.server->UDPerror(1);
  EXPECT_EQ(a.server->errorCount, -1);
  EXPECT_TRUE(a.server->notifier);
  a.server->UDPerror(1);
  EXPECT_EQ(a.server->errorCount, 0);
  EXPECT_FALSE(a.server->notifier);
  EXPECT_TRUE(log.lines().contains("XJServer\trestarting UDPnotifier in 0 seconds"));
  ASSERT_TRUE(waitFor([&] { return a.server->notifier != nullptr; }));

  // Without a local address errors are not counted and the wait is the longer one.
  XJstuff::XJNbadLocalIP = true;
  for (int i = 0; i < 8; ++i) a.server->UDPerror(1);
  EXPECT_EQ(a.server->errorCount, 0);
  EXPECT_TRUE(waitFor([&] { return a.server->notifier != nullptr; }));
}

TEST_F(serverTest, HelloAndByeReachTheOtherPeersNotifier) {
  const int32_t port = udpPort();
  peer a("Ann", "127.0.0.2", port, true), b("Bob", "127.0.0.3", port, true);
  a.server->addresses.udpBroadcast = QHostAddress("127.0.0.3");
  a.server->startListening();
  b.server->startListening();
  ASSERT_TRUE(a.server->notifier && b.server->notifier);
  b.node->ownHelloSent();  // Bob said hello before Ann: he answers hers

  a.server->notifier->sendHello();
  ASSERT_TRUE(waitFor([&] { return b.node->destinations->isAvailable("Ann"); }));
  EXPECT_EQ(b.node->destinations->getDestination("Ann")->TCPIPdest.ipAddr, "127.0.0.2");
  EXPECT_EQ(b.pings, QStringList{"127.0.0.2"});  // answered with one ping

  a.server->close();  // says bye, then stops
  EXPECT_TRUE(waitFor([&] { return !b.node->destinations->isAvailable("Ann"); }));
  EXPECT_FALSE(a.server->notifier);
  EXPECT_FALSE(a.server->listenerIP->isListening());
}

TEST_F(serverTest, DNSSDStartsWhateverTheSettingAndStopsWithTheListener) {
  fakeBonjourState state;
  peer a("Ann", "127.0.0.2", udpPort());
  // A loopback server never reaches this machine's DNS-SD by itself.
  EXPECT_FALSE(a.server->makeBonjourHandler);
  a.server->makeBonjourHandler = [&](bonjourHandlerClient& client) {
    return std::make_unique<XJbonjourHandler>(client, std::make_unique<fakeBonjourFactory>(state));
  };

  a.server->startBonjour(true);  // only if enabled, and it is off
  EXPECT_FALSE(a.server->bonjourHandler);
  a.server->registerBonjour();
  EXPECT_TRUE(state.calls.isEmpty());
  // The start after the first scan: on, although the setting is off.
  a.server->startBonjour(false);
  ASSERT_TRUE(a.server->bonjourHandler);
  EXPECT_FALSE(a.server->useBonjour);
  EXPECT_TRUE(state.calls.join(",").contains("register Ann"));
  a.server->stopBonjour();

  a.server->setUseBonjour(true);
  ASSERT_TRUE(a.server->bonjourHandler);
  EXPECT_TRUE(a.server->bonjourHandler->registered);
  state.calls.clear();
  a.server->registerBonjour();
  EXPECT_TRUE(state.calls.join(",").contains("register Ann"));

  // Stopping the listener withdraws the registration even with the setting turned off.
  a.server->useBonjour = false;
  a.server->stopListening();
  EXPECT_FALSE(a.server->bonjourHandler);
  EXPECT_TRUE(state.calls.contains("close registration"));

  // No DNS-SD on this machine: the server notes it and goes on without.
  state.available = false;
  a.server->setUseBonjour(true);
  EXPECT_FALSE(a.server->bonjourHandler);
  EXPECT_TRUE(a.server->noBonjour);
  EXPECT_TRUE(a.server->useBonjour);  // the setting stands; a later start tries again
  a.server->startBonjour(true);
  EXPECT_FALSE(a.server->useBonjour);
}

TEST_F(serverTest, ServesTheNodeToTheNotifierAndTheDNSSDHandler) {
  peer a("Ann", "127.0.0.2", 3484);
  EXPECT_EQ(a.server->myname(), "Ann");
  EXPECT_EQ(a.server->bonjourPort(), 3484);
  EXPECT_EQ(a.server->bonjourHelloPacket(), a.node->helloPacketText());
  const helloFields f = a.server->parseHello("Bob\r\nlinux\r\n5.0\r\ns\r\n");
  EXPECT_TRUE(f.isValid);
  EXPECT_EQ(f.flags, "s");
  EXPECT_FALSE(a.server->parseHello("bad\tname\r\nlinux\r\n5.0\r\n\r\n").isValid);

  EXPECT_EQ(a.server->bonjourPeersAvailable(), 0) << "this peer itself does not count";
  a.server->bonjourPeerFound(helloPacket("Bob\r\nlinux\r\n5.0\r\n\r\n"), "127.0.0.3");
  EXPECT_TRUE(a.node->destinations->isAvailable("Bob"));
  EXPECT_TRUE(a.server->bonjourPeerAvailable("bob"));
  EXPECT_EQ(a.server->bonjourPeersAvailable(), 1);
  a.server->bonjourPeerGone("Bob");
  EXPECT_FALSE(a.node->destinations->isAvailable("Bob"));
  EXPECT_FALSE(a.server->bonjourPeerAvailable("Bob"));

  EXPECT_EQ(a.server->receiveDestinations(), a.node->destinations.get());
  EXPECT_EQ(&a.server->receiveCrypterHolder(), static_cast<crypterHolder*>(a.node.get()));
  EXPECT_FALSE(a.server->handleMessage(std::make_shared<XJmessage>()).accepted);
}

}  // namespace
}  // namespace quillet
