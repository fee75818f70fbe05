/*
 * Tests the UDP notifier in two ways. Most cases pass datagrams straight to handleData with a
 * hand-moved clock and look at the fake node's list, pings and events and at the log. The later
 * ones open real sockets on loopback addresses and wait on the event loop, to cover sending,
 * reading in bulk and bind errors. There the "broadcast" address is a single loopback address, so
 * nothing leaves the machine.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

#include "core/testApplication.h"
#include "core/testLog.h"
#include "directory/XJdestinationList.h"
#include "transport/UDPnotifier.h"
#include "transport/fakeTransportNode.h"

namespace quillet {
namespace {

// A clock that stands still until a test adds to `now`, so the ping spacing can be checked to the
// tick without waiting.
class fakeTicks : public tickClock {
 public:
  int64_t ticks() const override { return now; }
  int64_t now = 1000;
};

// Keeps the error codes in the order they came; an empty list means that no error has been
// reported yet.
class recordingUDPclient : public UDPnotifierClient {
 public:
  void UDPerror(int32_t code) override { codes << code; }
  QList<int32_t> codes;
};

// A whole datagram, type line first: datagram("bye", "Bob") is
// "bye\r\nBob\r\nlinux\r\n5.1\r\ns\r\n". Empty flags still give a fourth line, which the packet
// needs to parse.
QByteArray datagram(const QString& type, const QString& name, const QString& flags = "s") {
  return (type + "\r\n" + name + "\r\nlinux\r\n5.1\r\n" + flags + "\r\n").toUtf8();
}

class UDPnotifierTest : public ::testing::Test {
 protected:
  // A notifier on a loopback address with port 0: handleData needs no traffic.
  UDPnotifier& make() {
    // Uses the fixture's clock, unlike the notifiers that the socket tests build themselves, which
    // run on the default monotonic one.
    notifier = std::make_unique<UDPnotifier>(&client, node, QHostAddress("127.0.0.2"), 0,
                                             QHostAddress("127.0.0.3"), clock);
    return *notifier;
  }
  std::shared_ptr<XJdestination> dest(const QString& name) {
    return node.list->getDestination(name);
  }

  testLog log{6};
  fakeTicks clock;
  fakeTransportNode node;
  recordingUDPclient client;
  // Declared last so that it is destroyed first: it holds references to the clock and the node and
  // a pointer to the client.
  std::unique_ptr<UDPnotifier> notifier;
};

TEST_F(UDPnotifierTest, HelloLearnsThePeerAtTheSourceAddressAndPingsIt) {
  make().handleData(datagram("hello", "Alice"), "127.0.0.9");
  auto alice = dest("Alice");
  ASSERT_TRUE(alice);
  EXPECT_TRUE(alice->isAvailable());
  EXPECT_EQ(alice->TCPIPdest.ipAddr, "127.0.0.9");
  EXPECT_EQ(alice->version, "5.1");
  EXPECT_EQ(alice->flags, "s");
  EXPECT_TRUE(node.list->savePending());
  EXPECT_EQ(node.pings, QStringList{"127.0.0.9"});
  // Only Alice may answer that ping: whoever else answers there is not who said hello.
  EXPECT_EQ(node.helloNames.value("127.0.0.9"), "Alice");
  EXPECT_TRUE(log.lines().contains("1 UDPnotifer\thello from Alice(127.0.0.9)"));
}

TEST_F(UDPnotifierTest, OneAddressGetsAtMostOnePingInTenSeconds) {
  make();
  notifier->handleData(datagram("hello", "Alice"), "127.0.0.9");
  // One tick short of the spacing: Alice's second hello must bring no ping, though it is still
  // learned and logged.
  clock.now += UDPnotifier::pingSpacingTicks - 1;
  notifier->handleData(datagram("HELLO", "Alice"), "127.0.0.9");
  notifier->handleData(datagram("hello", "Bob"), "127.0.0.10");  // another address: its own
  EXPECT_EQ(node.pings, (QStringList{"127.0.0.9", "127.0.0.10"}));
  EXPECT_TRUE(
      log.lines().contains("UDPnotifer\tHELLO from Alice(127.0.0.9)"));  // no ping, no label
  // Exactly pingSpacingTicks after the first ping, the earliest tick at which the address may be
  // pinged again.
  clock.now += 1;
  notifier->handleData(datagram("hello", "Alice"), "127.0.0.9");
  EXPECT_EQ(node.pings, (QStringList{"127.0.0.9", "127.0.0.10", "127.0.0.9"}));
}

// A hello naming a member the node keeps where it answered a ping moves nothing and is not
// answered here: the node proves the new address itself. Another member's hello moves it.
TEST_F(UDPnotifierTest, AHelloNamingAKeptMemberMovesNothing) {
  make();
  notifier->handleData(datagram("hello", "Alice", ""), "127.0.0.9");
  notifier->handleData(datagram("hello", "Bob", ""), "127.0.0.10");
  // Forgets the pings of the two first hellos, so that the list checked below holds only what the
  // moved hellos caused.
  node.pings.clear();
  node.keepProven << "Alice";
  notifier->handleData(datagram("hello", "Alice", ""), "127.0.0.66");
  // Bob is the control: his hello differs from Alice's only in that the node does not keep him,
  // and it comes from an address not pinged before, so the spacing cannot hide his ping.
  notifier->handleData(datagram("hello", "Bob", ""), "127.0.0.67");
  EXPECT_EQ(dest("Alice")->TCPIPdest.ipAddr, "127.0.0.9");
  EXPECT_EQ(dest("Bob")->TCPIPdest.ipAddr, "127.0.0.67");
  EXPECT_EQ(node.pings, QStringList{"127.0.0.67"});
  EXPECT_TRUE(node.events.contains("prove Alice 127.0.0.66"));
  EXPECT_TRUE(log.lines().contains(
      "UDPnotifer\thello from Alice(127.0.0.66) moves nothing until that address answers a ping "
      "of ours"));
}

// A bye from elsewhere takes nobody off-line by itself: the node looks into it (it pings the
// member where he is recorded). One naming nobody known is dropped.
TEST_F(UDPnotifierTest, ByeMarksUnavailableOnlyFromTheRecordedAddress) {
  make();
  notifier->handleData(datagram("hello", "Alice"), "127.0.0.9");
  node.pings.clear();
  node.events.clear();

  // The lower-case name must still find Alice, and the event below carries the recorded spelling,
  // not the one in the datagram.
  notifier->handleData(datagram("bye", "alice"), "127.0.0.66");
  EXPECT_TRUE(dest("Alice")->isAvailable());
  EXPECT_EQ(dest("Alice")->TCPIPdest.ipAddr, "127.0.0.9");
  notifier->handleData(datagram("bye", "Mallory"), "127.0.0.66");
  EXPECT_FALSE(dest("Mallory"));
  // One event for two byes: the one naming Mallory neither reached the node nor created an entry.
  EXPECT_EQ(node.events, QStringList{"bye of Alice from 127.0.0.66"});

  // From the recorded address now, and with a capital letter, as the type is matched without
  // regard to case. The log line keeps "Bye" as it was sent.
  notifier->handleData(datagram("Bye", "Alice"), "127.0.0.9");
  EXPECT_FALSE(dest("Alice")->TCPIPdest.available);
  EXPECT_TRUE(node.pings.isEmpty());
  EXPECT_EQ(node.events, (QStringList{"bye of Alice from 127.0.0.66", "bye 127.0.0.9"}));
  EXPECT_TRUE(log.lines().contains("UDPnotifer\tBye from Alice(127.0.0.9)"));
}

// Each case must leave the list and the pings empty. `logged` tells the datagrams refused as
// invalid hello packets, which leave one line with the source address, from those passed over in
// silence.
TEST_F(UDPnotifierTest, DatagramsThatChangeNothing) {
  struct Case {
    const char* what;
    QByteArray data;
    bool logged;
  };
  const Case cases[] = {
      {"no CR LF", "hello Alice linux 5.1 s", false},
      {"our own name, any case", datagram("hello", "me"), false},
      {"three lines only", "hello\r\nAlice\r\nlinux\r\n5.1", true},
      {"another type", datagram("howdy", "Alice"), false},
      {"a leading CR LF: empty type", "\r\n" + datagram("hello", "Alice"), false},
      {"a name against the name rule", datagram("hello", "Al\tice"), true},
      {"a name too long", datagram("hello", QString(64, 'a')), true},
  };
  make();
  for (const Case& c : cases) {
    // Cleared for each case, so that the line count belongs to this datagram alone.
    log.content.clear();
    notifier->handleData(c.data, "127.0.0.9");
    EXPECT_EQ(node.list->len(), 0) << c.what;
    EXPECT_TRUE(node.pings.isEmpty()) << c.what;
    EXPECT_EQ(log.lines().size(), c.logged ? 1 : 0) << c.what;
    if (c.logged) {
      EXPECT_TRUE(log.lines().value(0).contains("127.0.0.9")) << c.what;
    }
  }
}

TEST_F(UDPnotifierTest, TheHelloDatagramIsBuiltWhenSent) {
  make();
  // The fake node's flags are empty at first, so the packet ends in a blank fourth line: two CR LF
  // in a row.
  EXPECT_EQ(notifier->buildDataPacket("hello"), "hello\r\nMe\r\nlinux\r\n5.0\r\n\r\n");
  // Changed after the notifier was made: the next packet must show the new values, which a packet
  // built once and kept would not.
  node.name = "Mo";
  node.flags = "s";
  EXPECT_EQ(notifier->buildDataPacket("bye"), "bye\r\nMo\r\nlinux\r\n5.0\r\ns\r\n");
}

TEST_F(UDPnotifierTest, BroadcastAddressOfANetwork) {
  EXPECT_EQ(UDPnotifier::broadcastAddressOf("192.168.1.20", "255.255.255.0"),
            QHostAddress("192.168.1.255"));
  EXPECT_EQ(UDPnotifier::broadcastAddressOf("10.231.7.2", "255.255.0.0"),
            QHostAddress("10.231.255.255"));
  // Three parts are no IPv4 address and an empty mask is no mask; either one must give a null
  // address, not a wrong broadcast.
  EXPECT_TRUE(UDPnotifier::broadcastAddressOf("10.1.2", "255.255.255.0").isNull());
  EXPECT_TRUE(UDPnotifier::broadcastAddressOf("10.1.2.3", "").isNull());
}

// Two peers on loopback addresses, on one port; each "broadcast" goes only to the other.
TEST_F(UDPnotifierTest, HelloAndByeTravelBetweenTwoNotifiers) {
  testApplication();
  fakeTransportNode other;
  other.name = "Alice";
  UDPnotifier a(nullptr, other, QHostAddress("127.0.0.2"), 0, QHostAddress("127.0.0.3"));
  ASSERT_TRUE(a.isBound());
  // Takes the port the system gave to `a`, since a notifier sends to its own port number. The two
  // can share it because their addresses differ.
  UDPnotifier b(&client, node, QHostAddress("127.0.0.3"), a.port(), QHostAddress("127.0.0.2"));
  ASSERT_TRUE(b.isBound());

  a.sendHello();
  ASSERT_TRUE(QTest::qWaitFor([&] { return dest("Alice") != nullptr; }, kOutcomeWaitMs));
  EXPECT_TRUE(dest("Alice")->isAvailable());
  EXPECT_EQ(dest("Alice")->TCPIPdest.ipAddr, "127.0.0.2");
  EXPECT_EQ(node.pings, QStringList{"127.0.0.2"});

  a.sendGoodbye();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !dest("Alice")->TCPIPdest.available; }, kOutcomeWaitMs));
  // Still the one ping from the hello: a bye is not answered with another.
  EXPECT_EQ(node.pings.size(), 1);
  EXPECT_TRUE(client.codes.isEmpty());
}

TEST_F(UDPnotifierTest, EveryWaitingDatagramIsReadAndOverlongOnesDropped) {
  testApplication();
  UDPnotifier b(&client, node, QHostAddress("127.0.0.3"), 0, QHostAddress("127.0.0.2"));
  ASSERT_TRUE(b.isBound());
  QUdpSocket peer;
  ASSERT_TRUE(peer.bind(QHostAddress("127.0.0.4"), 0));
  QByteArray tooLong = datagram("hello", "Zed");
  // The valid start is 27 bytes, so this makes 1051, over the limit of 1024. The reader takes at
  // most 1025 of them, enough to see that it is too long.
  tooLong += QByteArray(UDPnotifier::maxDatagramBytes, 'x');
  peer.writeDatagram(tooLong, QHostAddress("127.0.0.3"), b.port());
  for (const char* name : {"Ann", "Ben", "Cy"})
    peer.writeDatagram(datagram("hello", name), QHostAddress("127.0.0.3"), b.port());
  // Cy was sent last, so once he is known the datagrams before him, the long one included, have
  // been handled.
  ASSERT_TRUE(QTest::qWaitFor([&] { return dest("Cy") != nullptr; }, kOutcomeWaitMs));
  EXPECT_TRUE(dest("Ann") && dest("Ben"));
  EXPECT_FALSE(dest("Zed"));
  EXPECT_EQ(node.pings.size(), 1);  // one address, one ping
  EXPECT_TRUE(log.lines().contains("UDPnotifer\tdatagram from 127.0.0.4 dropped: too long"));
}

// Hellos that reached us before our own hello goes out are handled before it, so that the node
// knows which peers hear ours; the node hears of our hello after them, and of a bye not at all.
TEST_F(UDPnotifierTest, HellosWaitingWhenOursGoesAreHandledFirst) {
  testApplication();
  UDPnotifier b(&client, node, QHostAddress("127.0.0.3"), 0, QHostAddress("127.0.0.2"));
  ASSERT_TRUE(b.isBound());
  QUdpSocket peer;
  // The address and port that `b` sends to, so this plain socket both speaks to `b` and hears its
  // hello.
  ASSERT_TRUE(peer.bind(QHostAddress("127.0.0.2"), b.port()));
  peer.writeDatagram(datagram("hello", "Ann"), QHostAddress("127.0.0.3"), b.port());
  // Until the datagram waits at our socket, without letting the event loop read it.
  for (int i = 0; i < 500 && !b.socketHasWaiting(); ++i) QTest::qSleep(2);
  ASSERT_TRUE(b.socketHasWaiting());
  b.sendHello();
  // The order is the point: Ann's hello is answered before the node is told that ours has gone
  // out.
  EXPECT_EQ(node.events, (QStringList{"ping 127.0.0.2", "hello sent"}));
  b.sendGoodbye();
  EXPECT_EQ(node.events.size(), 2);
  EXPECT_TRUE(QTest::qWaitFor([&] { return peer.hasPendingDatagrams(); }, kOutcomeWaitMs));
}

TEST_F(UDPnotifierTest, ABindThatFailsReachesTheClientAfterConstruction) {
  testApplication();
  UDPnotifier first(nullptr, node, QHostAddress("127.0.0.3"), 0, QHostAddress("127.0.0.2"));
  ASSERT_TRUE(first.isBound());
  // The same address and port as `first`, which still holds them, so this bind must fail.
  UDPnotifier second(&client, node, QHostAddress("127.0.0.3"), first.port(),
                     QHostAddress("127.0.0.2"));
  EXPECT_FALSE(second.isBound());
  // Still empty, because the error is only queued; the wait below runs the event loop that
  // delivers it.
  EXPECT_TRUE(client.codes.isEmpty());
  ASSERT_TRUE(QTest::qWaitFor([&] { return !client.codes.isEmpty(); }, kOutcomeWaitMs));
  EXPECT_EQ(client.codes.value(0), static_cast<int32_t>(QAbstractSocket::AddressInUseError));
  EXPECT_TRUE(log.lines().contains("UDPnotifer\terror: " +
                                   QString::number(QAbstractSocket::AddressInUseError)));
}

}  // namespace
}  // namespace quillet
