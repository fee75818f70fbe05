// The server role without a network: routing decisions, re-routing, the hop limit and the
// name-list pushes, on one peer whose directory the tests fill by hand.
#include <gtest/gtest.h>

#include <QDir>
#include <QRegularExpression>
#include <deque>

#include "messages/XJmessageWireReader.h"
#include "messaging/XJmessengerServer.h"
#include "messaging/serverTestSupport.h"

namespace quillet {
namespace {

// Records the control mail it would send instead of sending it.
class recordingMessenger : public XJmessengerServer {
 public:
  using XJmessengerServer::handleControlMailNameListSettings;
  using XJmessengerServer::XJmessengerServer;
  void sendControlMailSettings(const settingsDictionary& settings, const list& recipients,
                               const QString& requestID, bool, bool admin) override {
    QStringList keys;
    for (int32_t i = 0; i < settings.len(); ++i) keys << settings.nthKey(i);
    sent << QStringLiteral("%1 [%2] to %3 id %4")
                .arg(admin ? "settingsAdmin" : "settings", keys.join(','),
                     listUtilities::joinList(recipients, ";"), requestID);
  }
  void sendControlMailReqSettings(const QString& keys, const list& recipients,
                                  const QString&) override {
    sent << "reqSettings " + keys + " to " + listUtilities::joinList(recipients, ";");
  }
  QStringList sent;
};

class serverRoleTest : public oneNodeTest<recordingMessenger> {
 protected:
  // A peer as oneNodeTest makes it, `server` giving the flag "s".
  void peer(const QString& name, bool seen, bool on, bool server = false, const QString& via = {}) {
    oneNodeTest::peer(name, seen, on, server ? "s" : "", via);
  }
  // The send list and the "forward" text for `recipients` of `m`.
  QString route(const QString& recipients,
                std::shared_ptr<XJmessage> m = std::make_shared<XJmessage>()) {
    std::optional<Dictionary> forwarding;
    const list sendList = messenger->shouldForward(m, names(recipients), forwarding);
    if (forwarding) messenger->setMessageForwarding(m, *forwarding);
    QString text = listUtilities::joinList(sendList, ";");
    if (m->defined("forward"))
      text += " | " + m->get("forward").toString() + " #" + m->get("hopCount").toString();
    return text;
  }
  // Writer's alert from Carl, handed to us to pass on by "forward", with the pairs `more` (wire
  // bytes) after it: as its receive connection reads it; null when that refused it.
  std::shared_ptr<XJmessage> handedOn(int id, const QString& orig, const QString& to,
                                      const QString& forward, const QByteArray& more) {
    auto m = std::make_shared<XJmessage>("msg", messageOrigin{"linux", "5.0", "", "Carl"}, to);
    m->set("id", QString::number(id));
    m->set("orig", orig);
    m->set("ZQtype", "alert");
    m->set("forward", forward);
    QByteArray wire;
    for (const encodedChunk& chunk : *m->buildEncodedMessage("linux", false)) wire += chunk.text;
    wire.chop(3);  // ".\r\n"
    wire += more + ".\r\n";
    XJmessageWireReader reader;
    if (reader.read(wire) != XJmessageWireReader::readResult::complete) {
      ADD_FAILURE() << reader.error().toStdString();
      return nullptr;
    }
    return reader.message();
  }
};

TEST_F(serverRoleTest, RoutingOfPeersHeardFromDirectly) {
  peer("ann", true, true);
  peer("bob", true, false);
  EXPECT_EQ(route("ann;bob;zed"), "ann;bob;zed");  // no server known; zed is unknown
  peer("S", true, true, true);
  EXPECT_EQ(route("ann;zed"), "ann;zed");   // reachable: direct
  EXPECT_EQ(route("bob"), "S | S:bob #0");  // not reachable: through the server
  messenger->directToServer = true;
  EXPECT_EQ(route("ann;bob"), "S | S:ann;bob #0");
  EXPECT_EQ(route("ann;ann"), "S | S:ann;ann #0");
  // A server itself sends to every peer it has heard from directly.
  node->myFlagsSet("s");
  EXPECT_TRUE(messenger->amServer());
  EXPECT_EQ(route("ann;bob"), "ann;bob");
}

TEST_F(serverRoleTest, RoutingOfClientsOfServers) {
  peer("S", false, false, true);  // a server we know only from others
  peer("T", true, true, true);
  peer("U", true, false, true);
  peer("carl", false, false, false, "S");
  peer("dora", false, false, false, "gone");
  peer("eve", false, false, false, "");
  // Through the recorded server once it has answered a ping of ours, on or not; else through
  // one that did and is on.
  EXPECT_EQ(route("carl"), "T | T:carl #0");
  node->destinations->getDestination("S")->answeredPing = true;
  EXPECT_EQ(route("carl"), "S | S:carl #0");
  for (int i = 0; i < 5; ++i) EXPECT_EQ(route("dora;eve"), "T | T:dora;eve #0");
  // The server that is itself a recipient also delivers to its own user.
  EXPECT_EQ(route("T;eve"), "T | T:eve;T #0");
  // On a server, clients recorded as our own go direct.
  node->myFlagsSet("s");
  peer("fay", false, false, false, "Me");
  EXPECT_EQ(route("fay;carl"), "S;fay | S:carl #0");
}

TEST_F(serverRoleTest, WithNoServerToNameAClientGoesDirect) {
  peer("dora", false, false, false, "gone");
  peer("eve", false, false, false, "");
  EXPECT_EQ(route("dora;eve"), "dora;eve");
}

// A return ("ret") to a writer this peer has no route to goes to the peer its copy came from,
// the last name on its road ("Mreceived"); anything with a route, and anything but a return, is
// routed as ever.
TEST_F(serverRoleTest, AReturnWithNoRouteToItsWriterGoesBackAlongItsRoad) {
  peer("S", true, true, true);
  peer("Bee", true, true);  // passed us the copy
  peer("known", true, false);
  peer("served", false, false, false, "S");
  peer("far", false, false);
  const QString junk(1 << 20, 'x');
  struct testCase {
    const char* type;
    const char* to;
    QString road;
    const char* route;
  };
  const testCase cases[] = {
      {"ret", "mona", "mona;S;Bee", "Bee | Bee:mona #0"},  // no entry
      {"ret", "far", "mona;Bee", "Bee | Bee:far #0"},      // no server of hers
      {"RET", "mona", junk + ";Bee", "Bee | Bee:mona #0"},
      {"ret", "mona", "mona;Bee;bad/name", "Bee | Bee:mona #0"},
      {"ret", "known", "mona;Bee", "S | S:known #0"},
      {"ret", "served", "mona;Bee", "S | S:served #0"},
      {"ret", "mona", "mona;Bee;Me", "mona"},  // never to ourselves
      {"ret", "mona", "mona;stranger", "mona"},
      {"ret", "far", "far", "S | S:far #0"},  // her own name is no way to her
      {"ret", "mona", "", "mona"},
      {"alert", "mona", "mona;Bee", "mona"},
  };
  for (const testCase& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.type << " " << c.to << " " << c.road.right(30).toStdString());
    auto m = std::make_shared<XJmessage>();
    m->set("ZQtype", c.type);
    if (!c.road.isEmpty()) m->set("Mreceived", c.road);
    EXPECT_EQ(route(c.to, m), c.route);
  }
}

// Offered again (its peer was busy, say), a return still goes back the way it came, and one to a
// writer this server knows still goes to her.
TEST_F(serverRoleTest, RequeuingAReturnKeepsItsWay) {
  node->myFlagsSet("s");
  peer("Bee", true, true, true);
  peer("ann", true, true);
  struct testCase {
    const char* id;
    const char* to;
    const char* sendList;
    const char* forward;
  };
  for (const testCase& c :
       {testCase{"5201", "mona", "Bee", "Bee:mona"}, testCase{"5202", "ann", "ann", ""}}) {
    SCOPED_TRACE(c.id);
    auto m = node->makeIDMessage(c.id, names(c.to), "back", nullptr);
    m->set("ZQtype", "ret");
    m->set("Mreceived", "mona;Bee");
    std::optional<Dictionary> forwarding;
    const list recipients = names(c.to);
    const list sendList = messenger->shouldForward(m, recipients, forwarding);
    if (forwarding) messenger->setMessageForwarding(m, *forwarding);
    auto delivery = std::make_shared<XJenvelopeDelivery>(*m, "s", sendList, &recipients, 300);
    messenger->messages->set(c.id, variant(m));
    messenger->envelopes->set(c.id, variant(delivery));
    for (int i = 0; i < 3; ++i) {
      delivery->deliveryFailed(c.sendList, "too many connections");
      EXPECT_EQ(listUtilities::joinList(messenger->getDestinationsForRequeuing(m, delivery), ";"),
                c.sendList);
      EXPECT_EQ(m->get("forward").toString(), c.forward);
      EXPECT_EQ(m->defined("hopCount"), *c.forward != 0);
      EXPECT_EQ(m->get("hopCount").toInt(), 0);
      EXPECT_EQ(m->get("Mreceived").toString(), "mona;Bee");
    }
  }
}

TEST_F(serverRoleTest, ForwardingTextIsReadBackByServer) {
  auto m = std::make_shared<XJmessage>();
  m->set("forward", "srvA:ann;bob/srvB:carl/srvC");
  const auto forwarding = messenger->getForwarding(m);
  ASSERT_TRUE(forwarding);
  EXPECT_EQ(forwarding->Count(), 2);
  EXPECT_EQ(messenger->getForwarding(m, "SRVA"), "ann;bob");
  EXPECT_EQ(messenger->getForwarding(m, "srvC"), "");
  EXPECT_EQ(messenger->getForwarding("4242", "srvA"), "");  // not stored
  EXPECT_FALSE(messenger->getForwarding(std::make_shared<XJmessage>()));
}

TEST_F(serverRoleTest, RequeuingRoutesAfreshWhenAPeerCameBack) {
  peer("S", true, true, true);
  peer("ann", true, false);
  peer("bob", true, false);
  auto m = node->makeIDMessage("5000", names("ann;bob"), "hi", nullptr);
  std::optional<Dictionary> forwarding;
  const list recipients = names("ann;bob");
  const list sendList = messenger->shouldForward(m, recipients, forwarding);
  ASSERT_TRUE(forwarding);
  messenger->setMessageForwarding(m, *forwarding);
  auto delivery = std::make_shared<XJenvelopeDelivery>(*m, "s", sendList, &recipients, 300);
  messenger->messages->set("5000", variant(m));
  messenger->envelopes->set("5000", variant(delivery));

  // Nothing changed: the same send list, nothing stored again.
  EXPECT_EQ(listUtilities::joinList(messenger->getDestinationsForRequeuing(m, delivery), ";"), "S");
  EXPECT_EQ(m->get("forward").toString(), "S:ann;bob");

  node->destinations->getDestination("ann")->TCPIPdest.available = true;
  const list again = messenger->getDestinationsForRequeuing(m, delivery);
  EXPECT_EQ(listUtilities::joinList(again, ";"), "ann;S");
  EXPECT_EQ(m->get("forward").toString(), "S:bob");
  // Routing again is no hop: however often the writer routes it, its count stays the first.
  EXPECT_EQ(m->get("hopCount").toInt(), 0);
  EXPECT_TRUE(m->defined("hopCount"));
  EXPECT_EQ(delivery->getState("ann"), XJenvelopeDelivery::kPending);
  EXPECT_EQ(messenger->messages->getM("5000")->get("forward").toString(), "S:bob");
  // A server's copy counts the hops it arrived with and its own, again however often routed.
  m->set("hopCount", 4);
  for (int i = 0; i < 3; ++i) messenger->getDestinationsForRequeuing(m, delivery);
  EXPECT_EQ(m->get("hopCount").toInt(), 4);
}

TEST_F(serverRoleTest, RequeuingKeepsTheForwardingOfServersStillUnderWay) {
  // ann's copy is on its way to S while bob's server T has gone; U is on.
  peer("S", true, false, true);
  peer("T", true, false, true);
  peer("U", true, true, true);
  peer("ann", true, false);
  peer("bob", true, false);
  auto m = node->makeIDMessage("5100", names("ann;bob"), "hi", nullptr);
  m->set("forward", "S:ann/T:bob");
  m->set("hopCount", 0);
  const list recipients = names("ann;bob");
  auto delivery = std::make_shared<XJenvelopeDelivery>(*m, "s", names("S;T"), &recipients, 300);
  delivery->setState("S", XJenvelopeDelivery::kInProgress);
  messenger->messages->set("5100", variant(m));
  messenger->envelopes->set("5100", variant(delivery));

  EXPECT_EQ(listUtilities::joinList(messenger->getDestinationsForRequeuing(m, delivery), ";"), "U");
  EXPECT_EQ(delivery->getState("S"), XJenvelopeDelivery::kInProgress);
  EXPECT_EQ(messenger->getForwarding("5100", "U"), "bob");
  // When the send to S fails, ann must still be routed, not S's own user.
  EXPECT_EQ(messenger->getForwarding("5100", "S"), "ann");
  delivery->setState("U", XJenvelopeDelivery::kInProgress);
  delivery->deliveryFailed("S", "unable to establish TCP/IP connection");
  auto stored = messenger->messages->getM("5100");
  // While bob's copy is on its way to U, U cannot take ann's as well: the route waits.
  EXPECT_EQ(listUtilities::joinList(messenger->getDestinationsForRequeuing(stored, delivery), ";"),
            "S");
  EXPECT_EQ(stored->get("forward").toString(), m->get("forward").toString());
  EXPECT_EQ(stored->get("hopCount").toInt(), m->get("hopCount").toInt());
  EXPECT_EQ(delivery->getState("U"), XJenvelopeDelivery::kInProgress);
  delivery->setState("U", XJenvelopeDelivery::kDelivered);
  EXPECT_EQ(listUtilities::joinList(messenger->getDestinationsForRequeuing(stored, delivery), ";"),
            "U");
  EXPECT_EQ(messenger->getForwarding("5100", "U"), "ann");
}

TEST_F(serverRoleTest, HopLimitReturnsTheMessageToItsWriter) {
  struct testCase {
    int32_t maxHops;
    int32_t hopCount;  // -1: no key
    bool returned;
  };
  const testCase cases[] = {{5, 5, false}, {5, 6, true},     {5, -1, false},
                            {0, 0, false}, {100, 16, false}, {100, 17, true}};
  int id = 6000;
  for (const testCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.maxHops << " " << c.hopCount);
    messenger->maxHopCount = c.maxHops;
    auto m = node->makeIDMessage(QString::number(++id), names("ann;bob"), "hi", nullptr);
    m->set("ZQtype", "mail");
    m->set("orig", "Writer");
    if (c.hopCount >= 0) m->set("hopCount", variant(c.hopCount));
    messenger->queueNewMessage(m, names("zed"), nullptr, 0);
    auto stored = messenger->messages->getM(QString::number(id));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->get("ZQtype").toString() == "ret", c.returned);
    if (!c.returned) continue;
    EXPECT_EQ(stored->getTo(), "Writer");
    EXPECT_FALSE(stored->defined("hopCount"));
    EXPECT_TRUE(stored->get("text").toString().contains(
        "hop count exceeded when forwarding message originally to ann;bob, to zed"));
  }
}

TEST_F(serverRoleTest, AServerPassesOnWhatArrivesForIt) {
  node->myFlagsSet("s");
  peer("ann", true, true);
  struct testCase {
    const char* id;
    int32_t hopCount;  // -1000: no key
    int32_t passedOn;
  };
  for (const testCase& c :
       {testCase{"8001", -1000, 0}, testCase{"8002", -50, 0}, testCase{"8003", 3, 3}}) {
    SCOPED_TRACE(c.id);
    auto m = std::make_shared<XJmessage>("msg", messageOrigin{"linux", "5.0", "", "Carl"}, "ann");
    m->set("id", c.id);
    m->set("orig", "Writer");
    m->set("forward", "Me:ann/Other:bob");
    if (c.hopCount != -1000) m->set("hopCount", variant(c.hopCount));
    EXPECT_EQ(messenger->XJreceiverClientReceiveMessage(m, "msg", false), receiveReply::taken());
    auto queued = messenger->messages->getM(c.id);
    ASSERT_TRUE(queued);
    EXPECT_EQ(queued->get("hopCount").toInt(), c.passedOn);
    EXPECT_EQ(queued->get("from").toString(), "Me");
    EXPECT_FALSE(queued->defined("forward"));
    EXPECT_EQ(queued->get("Mreceived").toString(), "Carl");
    auto delivery = messenger->getDelivery(c.id);
    ASSERT_TRUE(delivery);
    EXPECT_EQ(delivery->getState("ann"), XJenvelopeDelivery::kInProgress);
    EXPECT_EQ(delivery->getState("bob"), -1);
  }
  EXPECT_EQ(log.lines().filter("Arrival from Writer for forwarding to ann").size(), 3);
}

// The road of a copy ("Mreceived") grows by the peer each server got it from, and holds only
// names, no more of them than a copy passes servers; a return coming back along it leaves our
// own name, the last, behind.
TEST_F(serverRoleTest, AServerAddsToTheRoadOfWhatItPassesOn) {
  node->myFlagsSet("s");
  peer("ann", true, true);
  QStringList many;
  for (int i = 0; i < 20; ++i) many << QString("p%1").arg(i);
  const QString junk(1 << 20, 'x');
  struct testCase {
    const char* type;
    QString road;  // "-": no key
    QString passedOn;
  };
  const testCase cases[] = {
      {"alert", "-", "Carl"},
      {"alert", "Zed", "Zed;Carl"},
      {"alert", many.join(';'), many.mid(4).join(';') + ";Carl"},
      {"alert", junk + ";Zed", "Zed;Carl"},
      {"alert", "Zed;bad/name;;Bob", "Zed;Bob;Carl"},
      {"ret", "mona;Carl;Me", "mona;Carl"},
      {"ret", "mona;Carl", "mona;Carl"},
      {"ret", "-", "-"},
  };
  int id = 8200;
  for (const testCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.type << " " << c.road.right(30).toStdString());
    auto m = std::make_shared<XJmessage>("msg", messageOrigin{"linux", "5.0", "", "Carl"}, "ann");
    m->set("id", QString::number(++id));
    m->set("orig", "Writer");
    m->set("ZQtype", c.type);
    m->set("forward", "Me:ann");
    m->set("hopCount", 1);
    if (c.road != "-") m->set("Mreceived", c.road);
    EXPECT_EQ(messenger->XJreceiverClientReceiveMessage(m, "msg", false), receiveReply::taken());
    auto queued = messenger->messages->getM(QString::number(id));
    ASSERT_TRUE(queued);
    EXPECT_EQ(queued->defined("Mreceived") ? queued->get("Mreceived").toString() : "-", c.passedOn);
  }
  EXPECT_EQ(log.lines().filter("dropped 2 bad names from the road of a message from Writer").size(),
            1);
}

TEST_F(serverRoleTest, WhatAServerSettlesAtOnceIsTakenAndOnlyWhatItCannotStoreIsRefused) {
  node->myFlagsSet("s");
  peer("ann", true, true);
  struct testCase {
    const char* id;
    const char* type;
    int32_t hopCount;
    bool storeFails;
    bool refused;
    bool kept;                      // as a message of ours to deliver or to return
    const char* writer = "Writer";  // "Me": a peer's message in our own name, sent back
  };
  const testCase cases[] = {
      {"8101", "ctrl", 6, false, false, false},
      {"8102", "hang", 6, false, false, false},
      {"8103", "alert", 6, false, false, true},
      {"8104", "ctrl", 5, false, false, true},
      {"8105", "alert", 2, true, true, false},
      {"8106", "alert", 2, false, false, false, "Me"},
      {"8107", "alert", 2, true, true, false, "Me"},
  };
  for (const testCase& c : cases) {
    SCOPED_TRACE(c.id);
    // A folder where its file must go makes the envelope store's write fail.
    if (c.storeFails) {
      ASSERT_TRUE(QDir().mkpath(dir.filePath(QString("envelopes/") + c.id)));
    }
    auto m = std::make_shared<XJmessage>("msg", messageOrigin{"linux", "5.0", "", "Carl"}, "ann");
    m->set("id", c.id);
    m->set("orig", c.writer);
    m->set("ZQtype", c.type);
    m->set("forward", "Me:ann");
    m->set("hopCount", variant(c.hopCount));
    EXPECT_EQ(messenger->XJreceiverClientReceiveMessage(m, "msg", false),
              c.refused ? receiveReply::refused(XJmessenger::kNotStored) : receiveReply::taken());
    EXPECT_EQ(messenger->getDelivery(c.id) != nullptr, c.kept);
  }
}

// What a peer that is not a server sends back to its writer, or a server sends back to our own
// user, goes over the wire as any send: what could not come back within a receiver's limits is
// refused before the answer, as a server refuses what it could not pass on, and nothing of it is
// kept; its writer keeps it. Bytes that are not UTF-8 are read as replacement characters of
// three bytes: two values of 11 MB of a backslash before such a byte take 22 MB each once read.
TEST_F(serverRoleTest, WhatCouldNotComeBackIsRefusedBeforeItIsTaken) {
  peer("ann", true, true);
  const QString tooLargeToReturn =
      QStringLiteral("the message is too large to return to its writer undelivered");
  struct testCase {
    const char* name;
    bool server;
    const char* orig;
    const char* to;
    const char* forward;
    qsizetype units;  // of a backslash and 0xFF, in each of two values
    QString refused;  // empty: taken
  };
  const testCase cases[] = {
      {"not a server, for another", false, "Writer", "ann", "Me:ann", 5'500'000, tooLargeToReturn},
      {"not a server, ours beside another's", false, "Writer", "Me;ann", "Me:ann;Me", 5'500'000,
       tooLargeToReturn},
      {"a server, our own mail back round a loop", true, "Me", "ann", "Me:ann", 5'500'000,
       tooLargeToReturn},
      {"a server, to pass on", true, "Writer", "ann", "Me:ann", 5'500'000,
       "the message is too large to pass on"},
      {"not a server, within the limits", false, "Writer", "ann", "Me:ann", 1'000'000, ""},
  };
  int id = 8200;
  for (const testCase& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.server)
      node->myFlagsSet("s");
    else
      node->myFlagsClear("s");
    const QByteArray value = "s" + QByteArray("\\\xff").repeated(c.units);
    auto m = handedOn(++id, c.orig, c.to, c.forward,
                      "note\r\n" + value + "\r\ntext\r\n" + value + "\r\n");
    ASSERT_TRUE(m);
    const int envelopes = messenger->envelopes->len();
    EXPECT_EQ(messenger->XJreceiverClientReceiveMessage(m, "msg", false),
              c.refused.isEmpty() ? receiveReply::taken() : receiveReply::refused(c.refused));
    if (!c.refused.isEmpty()) {
      EXPECT_EQ(messenger->envelopes->len(), envelopes) << "nothing of it is kept";
      EXPECT_EQ(messenger->messages->len(), envelopes);
      continue;
    }
    // Returned, it goes within a receiver's limits.
    EXPECT_EQ(messenger->envelopes->len(), envelopes + 1);
    std::shared_ptr<XJmessage> back;
    QStringList ids;
    messenger->messages->keysAsStringList(ids);
    for (const QString& key : ids)
      if (auto stored = messenger->messages->getM(key); stored && stored->getTo() == c.orig)
        back = stored;
    ASSERT_TRUE(back);
    EXPECT_EQ(back->get("ZQtype").toString(), "ret");
    EXPECT_LE(back->wireValueSizes().largest, XJmessageWireReader::kMaxValue);
    EXPECT_LE(back->wireValueSizes().all, XJmessageWireReader::kMaxValues);
  }
}

// A key line and the number of pairs are bounded by a receiver too: a key of bytes that are not
// UTF-8 grows threefold once read, and the servers on its way (or a return) add pairs of their
// own. What no receiver would take is refused before the answer, whichever way it would go.
TEST_F(serverRoleTest, KeysAndPairsNoReceiverWouldTakeAreRefusedBeforeTheAnswer) {
  peer("ann", true, true);
  const auto pairs = [](int n) {
    QByteArray more;
    for (int i = 0; i < n; ++i) more += "k" + QByteArray::number(i) + "\r\nsv\r\n";
    return more;
  };
  struct testCase {
    const char* name;
    bool server;
    QByteArray more;
    QString refused;  // empty: taken
  } cases[] = {
      {"a key that grows past a key line's most", true, QByteArray(86, '\xff') + "\r\nsx\r\n",
       "the message is too large to pass on"},
      {"the same, to return", false, QByteArray(86, '\xff') + "\r\nsx\r\n",
       "the message is too large to return to its writer undelivered"},
      {"a key that grows to a key line's most", true, QByteArray(85, '\xff') + "\r\nsx\r\n", ""},
      // A receiver's most with the 11 pairs of the alert: no room for those added on the way.
      {"as many pairs as a receiver takes", true, pairs(XJmessageWireReader::kMaxPairs - 11),
       "the message is too large to pass on"},
      {"room for the pairs added", true, pairs(XJmessageWireReader::kMaxPairs - 100), ""},
  };
  int id = 8300;
  for (const testCase& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.server)
      node->myFlagsSet("s");
    else
      node->myFlagsClear("s");
    auto m = handedOn(++id, "Writer", "ann", "Me:ann", c.more);
    ASSERT_TRUE(m);
    const int envelopes = messenger->envelopes->len();
    EXPECT_EQ(messenger->XJreceiverClientReceiveMessage(m, "msg", false),
              c.refused.isEmpty() ? receiveReply::taken() : receiveReply::refused(c.refused));
    EXPECT_EQ(messenger->envelopes->len(), envelopes + (c.refused.isEmpty() ? 1 : 0));
  }
}

TEST_F(serverRoleTest, DeliveryPeriodsOfControlMail) {
  messenger->returnAfterDelta = 10;
  auto period = [&](const QString& kind) {
    auto m = std::make_shared<XJmessage>();
    if (!kind.isEmpty()) m->set("ZQctrlType", kind);
    return messenger->getReturnAfterDelta(m);
  };
  EXPECT_EQ(period("settings"), 300);
  EXPECT_EQ(period("reqSettings"), 300);
  EXPECT_EQ(period("settingsAdmin"), 259200);
  EXPECT_EQ(period("chgName"), 259200);
  EXPECT_EQ(period("delName"), 259200);
  EXPECT_EQ(period(""), 10);
  messenger->returnAfterDelta = 300000;
  EXPECT_EQ(period("delName"), 300000);
}

TEST_F(serverRoleTest, NameListPushesAreGatheredIntoOneAMinute) {
  node->myFlagsSet("s");
  peer("ann", true, true);
  peer("S", true, true, true);
  messenger->sendEntireNameList(false, "");
  EXPECT_EQ(messenger->sent.join('\n'), "settings [ZQnameList,ZQnameList+] to ann;S id ");
  clock.now += 600;  // ten seconds later
  messenger->sendEntireNameList(true, "ann");
  EXPECT_EQ(messenger->sent.size(), 1);
  EXPECT_TRUE(messenger->myServerSettingsPushTimer->isArmed());
  clock.now += 3600;  // the timer fires a minute after it was armed
  messenger->myServerSettingsPushTimer->Event_Action();
  ASSERT_EQ(messenger->sent.size(), 2);
  EXPECT_EQ(messenger->sent[1], "settings [ZQnameList,ZQnameList+] to ann;S id ");
  EXPECT_FALSE(messenger->myServerSettingsPushTimer->isArmed());
}

// Sam, another server, pushed its list as it heard of us, in the same moment as our push to our
// members left it out (it was the peer just added, or the sender of a list we merged): a server
// whose list lacks names we know gets ours back, and once it holds them it is left out again, so
// that the pushes end. Members new to us go on at once, within the minute of our last push (news
// that follows within ten seconds waits for them).
TEST_F(serverRoleTest, AServerWhoseListLacksOurNamesGetsOurListBack) {
  node->myFlagsSet("s");
  peer("Sam", true, true, true);
  peer("carl", true, true);
  peer("nora", true, true);
  auto pushedBySam = [&](const QString& users) {
    aHash list;
    for (const variant& user : names(users).a) {
      const QString name = user.toString();
      auto d =
          std::make_shared<XJdestination>(name, "linux", "5.0", name == "Sam" ? "s" : "", 2000);
      d->TCPIPdest.available = true;
      list.set(name, variant(d));
    }
    auto m = std::make_shared<XJmessage>();
    m->set("orig", "Sam");
    m->set("ZQnameList+", true);
    messenger->handleControlMailNameListSettings(m, list);
  };
  const QString push = "settings [ZQnameList,ZQnameList+] to ";
  messenger->sendEntireNameList(false, QString());  // ours, a moment before Sam's came
  ASSERT_EQ(messenger->sent.join('\n'), push + "Sam;carl;nora id ");
  // Sam's list lacks carl and nora, and brings bob: ours goes back to Sam too, at once.
  clock.now += 600;
  pushedBySam("Sam;bob;Me");
  ASSERT_EQ(messenger->sent.size(), 2);
  EXPECT_EQ(messenger->sent[1], push + "Sam;carl;nora id ");
  // Further news within ten seconds of that push goes when they are up, to everybody: a
  // colleague's lists, however many, make us push no more than six times a minute.
  clock.now += 599;
  pushedBySam("Sam;bob;Me;carl;nora;dave");
  EXPECT_EQ(messenger->sent.size(), 2);
  ASSERT_TRUE(spinUntil([&] { return messenger->sent.size() == 3; }));
  EXPECT_EQ(messenger->sent[2], push + "Sam;carl;nora id ");
  messenger->myServerSettingsPushTimer->stop();
  // A minute later Sam names all we know, and one more: ours goes at once, to our members alone.
  clock.now += 3601;
  pushedBySam("Sam;bob;Me;carl;nora;dave;erin");
  ASSERT_EQ(messenger->sent.size(), 4);
  EXPECT_EQ(messenger->sent[3], push + "carl;nora id ");
  // Nothing new: no push at all.
  clock.now += 3601;
  pushedBySam("Sam;bob;Me;carl;nora;dave;erin");
  EXPECT_EQ(messenger->sent.size(), 4);
  EXPECT_FALSE(messenger->myServerSettingsPushTimer->isArmed());
}

TEST_F(serverRoleTest, StatusReactionsOfAServer) {
  node->myFlagsSet("s");
  peer("S", true, true, true);
  peer("ann", true, true);
  peer("carl", false, true, false, "S");
  messenger->amScanning = true;
  messenger->destinationStatusChanged("S", "2");
  // The server's clients go off-line with it; no name list during a scan.
  EXPECT_FALSE(node->destinations->getDestination("carl")->TCPIPdest.available);
  EXPECT_TRUE(messenger->sent.isEmpty());
  messenger->amScanning = false;
  messenger->destinationStatusRefresh(*node->destinations, "S");
  EXPECT_EQ(messenger->sent.join('\n'),
            "reqSettings ZQnameList+ to S\nsettings [ZQnameList,ZQnameList+] to ann id ");
}

// A peer's hello names any address and costs its sender one datagram: a server is taken as a
// route, and asked for its list, only once it has answered a ping of ours at its address.
TEST_F(serverRoleTest, AServerServesOnlyOnceItAnsweredAPingAtItsAddress) {
  peer("bob", true, false);
  XJdestinationList& dests = *node->destinations;
  dests.addTCPIP("S", "10.9.0.5", true, "linux", "5.0", "s", true);  // its hello
  EXPECT_EQ(route("bob"), "bob");
  EXPECT_TRUE(messenger->sent.isEmpty());
  dests.markPingAnswered("S", "10.9.0.6");  // an answer from elsewhere proves nothing
  EXPECT_EQ(route("bob"), "bob");
  dests.markPingAnswered("S", "10.9.0.5");
  EXPECT_EQ(messenger->sent.join('\n'), "reqSettings ZQnameList+ to S");
  EXPECT_EQ(route("bob"), "S | S:bob #0");
  dests.markPingAnswered("S", "10.9.0.5");  // asked once
  EXPECT_EQ(messenger->sent.size(), 1);
  // A hello in its name from another address takes the proof away until that one answers.
  dests.addTCPIP("S", "10.9.0.7", true, "linux", "5.0", "s", true);
  EXPECT_EQ(route("bob"), "bob");
}

using statusFloodTest = oneNodeTest<floodMessenger>;

// Hellos claiming the server flag from names that never answer, some known already, some new:
// the waiting mail is walked once for all of them, nobody is asked for settings, and the mail
// of a genuine peer that came on-line amid them still leaves.
TEST_F(statusFloodTest, AFloodOfStatusChangesWalksTheWaitingMailOnce) {
  peer("ann", true, false);
  messenger->send("5001", "for ann", names("ann"), nullptr, nullptr, nullptr, 2);
  for (int i = 0; i < 20; ++i)
    messenger->send(QString::number(6000 + i), "for zed", names("zed"), nullptr, nullptr, nullptr,
                    2);
  XJdestinationList& dests = *node->destinations;
  constexpr int fakes = 150;
  for (int i = 0; i < fakes; ++i)
    dests.addTCPIP(QString("known%1").arg(i), "10.9.0.7", false, "linux", "5.0", "s", true);
  spinFor(2 * XJmessenger::statusWorkSpacingMs);
  messenger->walks = 0;
  messenger->sends.clear();

  for (int i = 0; i < fakes; ++i) {
    dests.addTCPIP(QString("known%1").arg(i), "10.9.0.7", true, "linux", "5.0", "s", true);
    dests.addTCPIP(QString("new%1").arg(i), "10.9.0.8", true, "linux", "5.0", "s", true);
  }
  dests.addTCPIP("ann", "127.0.0.99", true, "linux", "5.0", "", true);
  ASSERT_TRUE(spinUntil([&] { return !messenger->sends.isEmpty(); }));
  spinFor(2 * XJmessenger::statusWorkSpacingMs);
  EXPECT_EQ(messenger->sends, QStringList{"5001 to ann"});
  EXPECT_LE(messenger->walks, 2);
  EXPECT_TRUE(messenger->asked.isEmpty()) << messenger->asked.size();
}

// Alpha and Me both serve the office and know ghost only from a name list that recorded no
// server for it: each routes ghost through the other, and the message goes round between them.
class serverLoopTest : public oneNodeTest<floodMessenger> {
 protected:
  void SetUp() override {
    node->myFlagsSet("s");
    peer("Alpha", true, true, "s");
    peer("Ann", true, true);
    peer("ghost", false, false);
  }
  // A copy of Ann's alert to ghost (and to the names in `alsoFor`), as `from` hands it to us for
  // forwarding after it passed `hops` servers.
  std::shared_ptr<XJmessage> copy(const QString& from, int32_t hops, const QString& alsoFor = {}) {
    auto m = std::make_shared<XJmessage>("msg", messageOrigin{"linux", "5.0", "", from}, "ghost");
    m->set("id", "7001");
    m->set("orig", "Ann");
    m->set("ZQtype", "alert");
    m->set("text", "Anyone seen ghost?");
    m->set("forward", "Me:ghost" + alsoFor);
    m->set("hopCount", variant(hops));
    return m;
  }
  void arrive(std::shared_ptr<XJmessage> m) {
    EXPECT_EQ(messenger->XJreceiverClientReceiveMessage(m, "msg", false), receiveReply::taken());
  }
  int repeats() { return int(log.lines().filter("arrived again").size()); }
};

TEST_F(serverLoopTest, ACopyBackFromALoopOfServersGoesOnUntilTheHopLimitReturnsIt) {
  // Alpha took Ann's alert and passed it to us; we pass it back to Alpha.
  arrive(copy("Alpha", 1));
  ASSERT_EQ(messenger->sends, QStringList{"7001 to Alpha"});
  EXPECT_EQ(messenger->messages->getM("7001")->get("hopCount").toInt(), 2);
  EXPECT_EQ(messenger->messages->getM("7001")->get("forward").toString(), "Alpha:ghost");
  // The same copy again (Alpha lost our answer, or a host plays its connection back) is taken
  // once.
  arrive(copy("Alpha", 1));
  EXPECT_EQ(messenger->sends.size(), 1);
  EXPECT_EQ(repeats(), 1);

  // Round the loop it comes back with two hops more: no repeat, it goes on.
  arrive(copy("Alpha", 3));
  ASSERT_EQ(messenger->sends.size(), 2);
  EXPECT_TRUE(messenger->sends[1].endsWith(" to Alpha")) << messenger->sends[1].toStdString();
  EXPECT_EQ(repeats(), 1);

  // At the hop limit it goes back to its writer, with the reason.
  arrive(copy("Alpha", 5));
  ASSERT_EQ(messenger->sends.size(), 3);
  const QString returned = messenger->sends[2].section(' ', 0, 0);
  EXPECT_EQ(messenger->sends[2], returned + " to Ann");
  auto back = messenger->messages->getM(returned);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->get("ZQtype").toString(), "ret");
  EXPECT_EQ(back->getTo(), "Ann");
  EXPECT_TRUE(back->get("text").toString().startsWith("Delivery Failed"));
  EXPECT_TRUE(back->get("text").toString().contains(
      "hop count exceeded when forwarding message originally to ghost, to Alpha"));
  EXPECT_EQ(repeats(), 1);
}

TEST_F(serverLoopTest, AServerThatFiledItsOwnCopyStillPassesOnACopyBackFromALoop) {
  // Ann wrote to us and to ghost: our own copy is filed, ghost's goes on to Alpha and waits
  // there.
  arrive(copy("Ann", 0, ";Me"));
  ASSERT_EQ(messenger->sends, QStringList{"7001 to Alpha"});
  const int filed = messenger->envelopes->len();
  EXPECT_EQ(filed, 2);
  // Ann sends it again (our answer was lost): filed once, passed on once.
  arrive(copy("Ann", 0, ";Me"));
  EXPECT_EQ(messenger->envelopes->len(), filed);
  EXPECT_EQ(messenger->sends.size(), 1);

  // Ghost's copy comes back round the loop while we still hold ours: it goes on.
  arrive(copy("Alpha", 2));
  ASSERT_EQ(messenger->sends.size(), 2);
  EXPECT_TRUE(messenger->sends[1].endsWith(" to Alpha")) << messenger->sends[1].toStdString();
  EXPECT_FALSE(log.content.contains("filed once"));
}

// A message naming our own user as its writer that a peer hands us to pass on is a claim to be us,
// or our own mail back round a loop of servers: it goes no further, and what can go back to its
// writer (us) does, with the reason. Our own mail from this machine, a member's, a return of ours
// from a peer and our mail handed back by a server for our user alone are taken as ever.
TEST_F(serverLoopTest, MailInOurNameFromAPeerIsNeverPassedOn) {
  node->destinations->ownAddress = [](const QString& ip) { return ip == "127.0.0.1"; };
  struct testCase {
    const char* what;
    const char* from;
    const char* orig;
    const char* at;  // the address it came from
    const char* type;
    const char* forward;   // empty: for our user alone
    const char* passedTo;  // the send that passes it on; empty: none
    bool backToUs;         // it comes back to our user as returned mail
    bool filed;            // our user has it as an arrival
  };
  const testCase cases[] = {
      {"a member's push in our name", "Walt", "Me", "127.0.0.77", "ctrl", "Me:Ann", "", false,
       false},
      {"our alert back round a loop", "Alpha", "Me", "127.0.0.99", "alert", "Me:ghost", "", true,
       false},
      {"our alert from this machine", "Me", "Me", "127.0.0.1", "alert", "Me:Ann", "Ann", false,
       false},
      {"a member's alert", "Ann", "Ann", "127.0.0.99", "alert", "Me:Ann", "Ann", false, false},
      {"a return from a server", "Alpha", "Alpha", "127.0.0.99", "ret", "", "", false, true},
      {"a return of ours on its way back", "Alpha", "Me", "127.0.0.99", "ret", "Me:Ann", "Ann",
       false, false},
      {"our alert handed back", "Alpha", "Me", "127.0.0.99", "alert", "", "", false, true},
  };
  int id = 7200;
  for (const testCase& c : cases) {
    SCOPED_TRACE(c.what);
    log.content.clear();
    messenger->sends.clear();
    auto m = std::make_shared<XJmessage>("msg", messageOrigin{"linux", "5.0", "", c.from},
                                         *c.forward ? "Ann" : "Me");
    m->set("id", QString::number(++id));
    m->set("orig", c.orig);
    m->set("ZQtype", c.type);
    if (QString(c.type) == "ctrl") {
      m->set("ZQctrlType", "settings");
      m->set("ZQnameList+", true);
    }
    m->set("text", "hello");
    if (*c.forward) m->set("forward", c.forward);
    m->arrivedFrom = c.at;
    const int envelopes = messenger->envelopes->len();
    arrive(m);
    spinFor(50);
    const QStringList passed = messenger->sends.filter(QRegularExpression(" to (?!Me$)"));
    EXPECT_EQ(passed,
              *c.passedTo ? QStringList{QString::number(id) + " to " + c.passedTo} : QStringList());
    const QStringList toUs = messenger->sends.filter(QRegularExpression(" to Me$"));
    EXPECT_EQ(toUs.size(), c.backToUs ? 1 : 0) << messenger->sends.join(", ").toStdString();
    if (c.backToUs && toUs.size() == 1) {
      auto back = messenger->messages->getM(toUs[0].section(' ', 0, 0));
      ASSERT_TRUE(back);
      EXPECT_EQ(back->get("ZQtype").toString(), "ret");
      EXPECT_TRUE(back->get("text").toString().contains("it came back to its writer from a server"))
          << back->get("text").toString().toStdString();
    }
    const bool refused = log.content.contains("refused a message in our own name from");
    EXPECT_EQ(refused, !*c.passedTo && *c.forward) << log.content.toStdString();
    if (c.filed) {
      EXPECT_EQ(messenger->envelopes->len(), envelopes + 1);
    }
  }
}

// Hands what it sends to the wire its test plays, as the node would: to the names on-line here.
// Control mail is left out; the servers of a loop test have nothing to settle by it.
class wireMessenger : public XJmessengerServer {
 public:
  struct handOver {
    QString from, to;
    std::shared_ptr<XJmessage> message;
  };
  using XJmessengerServer::XJmessengerServer;
  void sendMessage(std::shared_ptr<XJmessage> message, std::shared_ptr<XJenvelopeDelivery>,
                   const list& to, XJtransferProgress*) override {
    for (const variant& name : to.a)
      if (node->destinations->isAvailable(name.toString()))
        wire->push_back({node->myname, name.toString(), message->cloneMessage()});
  }
  void sendControlMailSettings(const settingsDictionary&, const list&, const QString&, bool,
                               bool) override {}
  void sendControlMailReqSettings(const QString&, const list&, const QString&) override {}
  std::deque<handOver>* wire = nullptr;
};

// A loop of servers in one process, each with a directory filled by hand, the test playing the
// wire between them. Each server routes ghost, a user none of them has heard from, through the
// next one, its only proven server (the last through the first); it has heard from the one
// before it too, which passes it copies. Only the first, Alpha, knows Mona, the writer, who hands
// Alpha an alert to ghost as a client of Alpha does.
class loopOfServersTest : public ::testing::Test {
 protected:
  struct server {
    explicit server(const QString& name) {
      node = std::make_unique<XJnode>(nodeParametersIn(name, dir.path(), 1), &phrase);
      node->myFlagsSet("s");
      networking = std::make_unique<ZQnetworking>(dir.path());
      messenger =
          std::make_unique<wireMessenger>(dir.path(), node.get(), nullptr, false, QString());
      messenger->networking = networking.get();
    }
    ~server() {
      messenger.reset();
      node->close();
    }
    QTemporaryDir dir;
    testPassPhrase phrase;
    std::unique_ptr<XJnode> node;
    std::unique_ptr<ZQnetworking> networking;
    std::unique_ptr<wireMessenger> messenger;
  };

  loopOfServersTest() {
    testApplication();
    XJstuff::XJNinitializeNetworking(&log.log);
  }
  ~loopOfServersTest() override {
    servers.clear();
    XJstuff::XJNinitializeNetworking(nullptr);
  }

  // The loop of `loop` (";"-joined, Alpha first), each server with the hop limit `maxHops`.
  void makeLoop(const QString& loop, int32_t maxHops) {
    servers.clear();
    wire.clear();
    toMona.clear();
    const QStringList names = loop.split(';');
    const qsizetype n = names.size();
    for (const QString& name : names) servers.push_back(std::make_unique<server>(name));
    for (qsizetype i = 0; i < n; ++i) {
      XJdestinationList& directory = *servers[i]->node->destinations;
      handMadePeer(directory, names[(i + 1) % n], true, true, "s");
      if (n > 2)
        handMadePeer(directory, names[(i + n - 1) % n], true, true, "s")->answeredPing = false;
      handMadePeer(directory, "ghost", false, false);
      servers[i]->messenger->maxHopCount = maxHops;
      servers[i]->messenger->wire = &wire;
    }
    handMadePeer(*servers[0]->node->destinations, "Mona", true, true);
  }

  // Mona's alert handed to Alpha, then everything the servers send, in order (a bounded number of
  // hand-overs); what reaches Mona is kept in toMona. The hand-overs that hold `only`, one a
  // line: "FROM>TO TYPE HOPS ROAD", HOPS "-" without a count.
  std::string follow(const QString& only = {}) {
    auto m = std::make_shared<XJmessage>("msg", messageOrigin{"linux", "5.0", "", "Mona"}, "ghost");
    m->set("id", "7101");
    m->set("orig", "Mona");
    m->set("ZQtype", "alert");
    m->set("text", "Anyone seen ghost?");
    m->set("forward", "Alpha:ghost");
    m->set("hopCount", 0);
    wire.push_back({"Mona", "Alpha", m});
    return play(only);
  }
  // What is on the wire and everything the servers send after it, as follow gives it.
  std::string play(const QString& only = {}) {
    QStringList trail;
    for (int step = 0; step < 40 && !wire.empty(); ++step) {
      const wireMessenger::handOver next = wire.front();
      wire.pop_front();
      std::shared_ptr<XJmessage> message = next.message;
      const QString hops = message->defined("hopCount") ? message->get("hopCount").toString() : "-";
      trail << QString("%1>%2 %3 %4 %5")
                   .arg(next.from, next.to, message->get("ZQtype").toString(), hops,
                        message->get("Mreceived").toString())
                   .trimmed();
      if (next.to == "Mona") toMona.push_back(message);
      for (auto& s : servers) {
        if (s->node->myname != next.to) continue;
        EXPECT_EQ(s->messenger->XJreceiverClientReceiveMessage(message, "msg", false),
                  receiveReply::taken());
      }
    }
    EXPECT_TRUE(wire.empty()) << "the servers still pass something round";
    return trail.filter(only).join('\n').toStdString();
  }

  // Mona got her alert back once, as returned mail with the reason.
  void expectReturnedToMona() {
    ASSERT_EQ(toMona.size(), 1u);
    EXPECT_EQ(toMona[0]->get("ZQtype").toString(), "ret");
    EXPECT_EQ(toMona[0]->getTo(), "Mona");
    const QString text = toMona[0]->get("text").toString();
    EXPECT_TRUE(text.startsWith("Delivery Failed")) << text.toStdString();
    EXPECT_TRUE(text.contains("hop count exceeded when forwarding message originally to ghost"))
        << text.toStdString();
  }

  testLog log{5};
  std::vector<std::unique_ptr<server>> servers;
  std::deque<wireMessenger::handOver> wire;
  std::vector<std::shared_ptr<XJmessage>> toMona;
};

// The copy carries its road; the server at the hop limit, which has no route to Mona, sends the
// return back the way the copy came, to a server that knows her.
TEST_F(loopOfServersTest, AReturnFromTheEndOfALoopOfTwoReachesAWriterOnlyTheFirstKnows) {
  makeLoop("Alpha;Beta", 5);
  EXPECT_EQ(follow(),
            "Mona>Alpha alert 0\n"
            "Alpha>Beta alert 1 Mona\n"
            "Beta>Alpha alert 2 Mona;Alpha\n"
            "Alpha>Beta alert 3 Mona;Alpha;Beta\n"
            "Beta>Alpha alert 4 Mona;Alpha;Beta;Alpha\n"
            "Alpha>Beta alert 5 Mona;Alpha;Beta;Alpha;Beta\n"
            "Beta>Alpha ret 0 Mona;Alpha;Beta;Alpha;Beta;Alpha\n"
            "Alpha>Mona ret 0 Mona;Alpha;Beta;Alpha;Beta");
  expectReturnedToMona();
  EXPECT_EQ(log.lines().filter("Arrival from Mona for forwarding to ghost").size(), 6);
  EXPECT_EQ(log.lines().filter("arrived again").size(), 0);

  // Where the limit falls on Alpha, it returns the message to her itself.
  makeLoop("Alpha;Beta", 6);
  EXPECT_EQ(follow(" ret"), "Alpha>Mona ret - Mona;Alpha;Beta;Alpha;Beta;Alpha;Beta");
  expectReturnedToMona();
}

TEST_F(loopOfServersTest, AReturnFromTheEndOfALoopOfThreeReachesAWriterOnlyTheFirstKnows) {
  makeLoop("Alpha;Beta;Gamma", 5);
  EXPECT_EQ(follow(),
            "Mona>Alpha alert 0\n"
            "Alpha>Beta alert 1 Mona\n"
            "Beta>Gamma alert 2 Mona;Alpha\n"
            "Gamma>Alpha alert 3 Mona;Alpha;Beta\n"
            "Alpha>Beta alert 4 Mona;Alpha;Beta;Gamma\n"
            "Beta>Gamma alert 5 Mona;Alpha;Beta;Gamma;Alpha\n"
            "Gamma>Beta ret 0 Mona;Alpha;Beta;Gamma;Alpha;Beta\n"
            "Beta>Alpha ret 1 Mona;Alpha;Beta;Gamma;Alpha\n"
            "Alpha>Mona ret 1 Mona;Alpha;Beta;Gamma");
  expectReturnedToMona();

  makeLoop("Alpha;Beta;Gamma", 4);
  EXPECT_EQ(follow(" ret"),
            "Beta>Alpha ret 0 Mona;Alpha;Beta;Gamma;Alpha\n"
            "Alpha>Mona ret 0 Mona;Alpha;Beta;Gamma");
  expectReturnedToMona();
}

// A server's own mail to ghost comes back to it round the loop: it passes its own mail on no
// more, and has it back at once with the reason.
TEST_F(loopOfServersTest, AServersOwnMailBackRoundALoopEndsThereWithTheReason) {
  makeLoop("Alpha;Beta", 5);
  server& alpha = *servers[0];
  auto alert = std::make_shared<Dictionary>();
  alert->set("ZQtype", "alert");
  alpha.messenger->send(QString(), "Anyone seen ghost?", names("ghost"), nullptr, nullptr, alert,
                        0);
  ASSERT_TRUE(spinUntil([&] { return !wire.empty(); }));
  EXPECT_EQ(play(" alert"),
            "Alpha>Beta alert 0\n"
            "Beta>Alpha alert 1 Alpha");
  EXPECT_EQ(log.lines().filter("Arrival from Alpha for forwarding to ghost").size(), 1);
  EXPECT_EQ(log.lines().filter("refused a message in our own name from Beta").size(), 1);
  std::shared_ptr<XJmessage> back;
  QStringList ids;
  alpha.messenger->messages->keysAsStringList(ids);
  for (const QString& id : ids)
    if (auto m = alpha.messenger->messages->getM(id); m && m->get("ZQtype").toString() == "ret")
      back = m;
  ASSERT_TRUE(back) << log.content.toStdString();
  EXPECT_TRUE(back->get("text").toString().startsWith("Delivery Failed"));
  EXPECT_TRUE(back->get("text").toString().contains("it came back to its writer from a server"));
}

// A return that no server can bring to Mona (Alpha has forgotten her) goes back along the road
// no further than its start, and then waits where it is for its period to end.
TEST_F(loopOfServersTest, AReturnNoServerCanDeliverStopsAtTheStartOfItsRoad) {
  makeLoop("Alpha;Beta", 5);
  servers[0]->node->destinations->delete_("Mona", dateUtilities::nowTotalSeconds(), false);
  EXPECT_EQ(follow(" ret"),
            "Beta>Alpha ret 0 Mona;Alpha;Beta;Alpha;Beta;Alpha\n"
            "Alpha>Beta ret 1 Mona;Alpha;Beta;Alpha;Beta\n"
            "Beta>Alpha ret 2 Mona;Alpha;Beta;Alpha\n"
            "Alpha>Beta ret 3 Mona;Alpha;Beta\n"
            "Beta>Alpha ret 4 Mona;Alpha");
  EXPECT_TRUE(toMona.empty());
}

}  // namespace
}  // namespace quillet
