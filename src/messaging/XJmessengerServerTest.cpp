// The server role without a network: routing decisions, re-routing, the hop limit and the
// name-list pushes, on one peer whose directory the tests fill by hand.
#include <gtest/gtest.h>

#include <QDir>

#include "messaging/XJmessengerServer.h"
#include "messaging/serverTestSupport.h"

namespace quillet {
namespace {

// Records the control mail it would send instead of sending it.
class recordingMessenger : public XJmessengerServer {
 public:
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
  // The send list and the "forward" text for `recipients`.
  QString route(const QString& recipients) {
    auto m = std::make_shared<XJmessage>();
    std::optional<Dictionary> forwarding;
    const list sendList = messenger->shouldForward(m, names(recipients), forwarding);
    if (forwarding) messenger->setMessageForwarding(m, *forwarding);
    QString text = listUtilities::joinList(sendList, ";");
    if (m->defined("forward"))
      text += " | " + m->get("forward").toString() + " #" + m->get("hopCount").toString();
    return text;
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
    EXPECT_FALSE(queued->defined("Mreceived"));
    auto delivery = messenger->getDelivery(c.id);
    ASSERT_TRUE(delivery);
    EXPECT_EQ(delivery->getState("ann"), XJenvelopeDelivery::kInProgress);
    EXPECT_EQ(delivery->getState("bob"), -1);
  }
  EXPECT_EQ(log.lines().filter("Arrival from Writer for forwarding to ann").size(), 3);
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
    bool kept;  // as a message of ours to deliver or to return
  };
  const testCase cases[] = {
      {"8101", "ctrl", 6, false, false, false}, {"8102", "hang", 6, false, false, false},
      {"8103", "alert", 6, false, false, true}, {"8104", "ctrl", 5, false, false, true},
      {"8105", "alert", 2, true, true, false},
  };
  for (const testCase& c : cases) {
    SCOPED_TRACE(c.id);
    // A folder where its file must go makes the envelope store's write fail.
    if (c.storeFails) {
      ASSERT_TRUE(QDir().mkpath(dir.filePath(QString("envelopes/") + c.id)));
    }
    auto m = std::make_shared<XJmessage>("msg", messageOrigin{"linux", "5.0", "", "Carl"}, "ann");
    m->set("id", c.id);
    m->set("orig", "Writer");
    m->set("ZQtype", c.type);
    m->set("forward", "Me:ann");
    m->set("hopCount", variant(c.hopCount));
    EXPECT_EQ(messenger->XJreceiverClientReceiveMessage(m, "msg", false),
              c.refused ? receiveReply::refused(XJmessenger::kNotStored) : receiveReply::taken());
    EXPECT_EQ(messenger->getDelivery(c.id) != nullptr, c.kept);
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

// Counts the walks over the waiting mail and records the sends instead of making them.
class floodMessenger : public XJmessengerServer {
 public:
  using XJmessengerServer::XJmessengerServer;
  std::unique_ptr<XJenvelopeIterator> iterateEnvelopes() override {
    ++walks;
    return XJmessengerServer::iterateEnvelopes();
  }
  void sendMessage(std::shared_ptr<XJmessage> message, std::shared_ptr<XJenvelopeDelivery>,
                   const list& to, XJtransferProgress*) override {
    sends << message->get("id").toString() + " to " + listUtilities::joinList(to, ";");
  }
  void sendControlMailReqSettings(const QString&, const list& recipients, const QString&) override {
    asked << listUtilities::joinList(recipients, ";");
  }
  int walks = 0;
  QStringList sends;
  QStringList asked;
};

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

// Shows what arrives for our user as the program does, without filing it in the engine's store.
class showingMessenger : public floodMessenger {
 public:
  using floodMessenger::floodMessenger;
  bool handleMessageTypes(std::shared_ptr<XJmessage> message, const QString& type,
                          QString& result) override {
    if (type == "ctrl") return floodMessenger::handleMessageTypes(message, type, result);
    shown << message->get("text").toString();
    return true;
  }
  QStringList shown;
};

// Mail reaches the user it names: every kind that arrives is taken where it is meant, under our
// name now or one we left that its writer still uses, and shown once whichever road it came by.
class addressedMailTest : public oneNodeTest<showingMessenger> {
 protected:
  void SetUp() override {
    node->myFlagsSet("s");
    peer("Alpha", true, true, "s");
    peer("ann", true, true);
  }
  // Mail written by Writer, brought by `from`, with a fresh id unless one is given.
  std::shared_ptr<XJmessage> mail(const QString& to, const QString& from = "Writer",
                                  const QString& id = {}) {
    auto m = std::make_shared<XJmessage>("msg", messageOrigin{"linux", "5.0", "", from}, to);
    m->set("id", id.isEmpty() ? QString::number(++lastId) : id);
    m->set("orig", "Writer");
    m->set("ZQtype", "mail");
    m->set("text", "Lunch at noon?");
    return m;
  }
  // The reply to `m` arriving over the network, as its receive connection gets it.
  receiveReply arrive(std::shared_ptr<XJmessage> m) {
    m->arrivedFrom = "127.0.0.50";
    return node->handleMessage(m);
  }
  // What we filed to pass on and what our user was shown.
  int filed() { return messenger->envelopes->len() + int(messenger->shown.size()); }
  int lastId = 9000;
};

TEST_F(addressedMailTest, EachKindIsTakenWhereItIsMeantAndMailForAnotherUserIsRefused) {
  const receiveReply notHere = receiveReply::refused(XJnode::notAddressedHere);
  struct testCase {
    const char* kind;
    const char* to;
    const char* forward;  // none when empty
    const char* type;
    const char* control;
    bool taken;
    int filed;  // envelopes it leaves here: 0, or 1 for what we file or pass on
  } cases[] = {
      {"mail to us", "Me", "", "mail", "", true, 1},
      {"an alert to us and others", "ann;me", "", "alert", "", true, 1},
      {"an automatic reply", "Me", "", "mail", "", true, 1},
      {"returned mail", "Me", "", "ret", "", true, 1},
      {"control mail", "ann;Me", "", "ctrl", "delName", true, 0},
      {"a name list", "ann;Me;bob", "", "ctrl", "settings", true, 0},
      {"a copy handed to us to pass on", "ann", "Me:ann", "mail", "", true, 1},
      {"our copy beside one for another server", "Me;bob", "Alpha:bob", "mail", "", true, 1},
      {"mail for another user", "bob", "", "mail", "", false, 0},
      {"mail for nobody", "", "", "mail", "", false, 0},
      {"a copy for another server to pass on", "bob", "Alpha:bob", "mail", "", false, 0},
      {"control mail for others", "ann;bob", "", "ctrl", "delName", false, 0},
  };
  for (const testCase& c : cases) {
    SCOPED_TRACE(c.kind);
    auto m = mail(c.to);
    m->set("ZQtype", c.type);
    if (*c.control) m->set("ZQctrlType", c.control);
    if (QString(c.control) == "delName") m->set("name", "nobody");
    if (QString(c.kind) == "an automatic reply") m->set("ZQisAutoReply", true);
    if (*c.forward) m->set("forward", c.forward);
    const int before = filed();
    EXPECT_EQ(arrive(m), c.taken ? receiveReply::taken() : notHere);
    EXPECT_EQ(filed() - before, c.filed);
  }
  EXPECT_EQ(messenger->sends.filter(" to ann").size(), 1);
  EXPECT_EQ(log.lines().filter("no user of that name here").size(), 4);
}

// The administrator renamed this server Me -> Bea -> Eve. A writer that has not heard of it
// hands it mail to pass on under a name it left; one that has, under its name now, and "to" may
// still give the old name. Each is passed on and answered under the name it was handed to.
TEST_F(addressedMailTest, ARenamedServerPassesOnWhatItIsHandedUnderANameItHadLately) {
  node->doChangeName("Me", "Bea", 0);
  node->doChangeName("Bea", "Eve", 0);
  struct testCase {
    const char* to;
    const char* forward;
    const char* seal;
    int ownCopies;
  } cases[] = {
      {"ann", "Eve:ann", "Eve", 0},    {"Eve;ann", "Eve:ann", "Eve", 1},
      {"Me;ann", "Eve:ann", "Eve", 1}, {"Bea;ann", "Eve:ann", "Eve", 1},
      {"ann", "Me:ann", "Me", 0},      {"Bea;ann", "Bea:ann;Bea", "Bea", 1},
  };
  for (const testCase& c : cases) {
    SCOPED_TRACE(QString("to %1 forward %2").arg(c.to, c.forward).toStdString());
    auto m = mail(c.to);
    m->set("forward", c.forward);
    const auto sends = messenger->sends.size();
    const int before = filed();
    // Asked as the receive connection asks it, before the handling that passes the mail on.
    EXPECT_EQ(node->sealName(m.get()), c.seal);
    EXPECT_EQ(arrive(m), receiveReply::taken());
    ASSERT_EQ(messenger->sends.size(), sends + 1);
    EXPECT_EQ(messenger->sends.last(), m->get("id").toString() + " to ann");
    EXPECT_EQ(filed() - before, 1 + c.ownCopies);
  }
}

// One message by two roads: the writer lost the answer to one send and reached the user by
// another. Our user is shown it once, whatever the roads and their order; another text under
// the same id is another message.
TEST_F(addressedMailTest, OneMessageByTwoRoadsIsShownOnce) {
  struct road {
    const char* from;
    int hops;  // -1: no "hopCount"
  };
  struct testCase {
    const char* name;
    std::vector<road> roads;
    const char* secondText;  // the second arrival's text when another
    int shown;
  } cases[] = {
      {"direct, then through a server", {{"Writer", -1}, {"Alpha", 1}}, "", 1},
      {"through a server, then direct", {{"Alpha", 1}, {"Writer", -1}}, "", 1},
      {"through two servers", {{"Alpha", 1}, {"Beta", 1}}, "", 1},
      {"through a server at another hop count", {{"Alpha", 1}, {"Alpha", 2}}, "", 1},
      {"from two senders", {{"Writer", -1}, {"Relay", -1}}, "", 1},
      {"another text under the same id", {{"Writer", -1}, {"Alpha", 1}}, "Lunch at one?", 2},
  };
  for (const testCase& c : cases) {
    SCOPED_TRACE(c.name);
    const QString id = QString::number(++lastId);
    const int before = filed();
    bool first = true;
    for (const road& r : c.roads) {
      auto m = mail("Me", r.from, id);
      if (r.hops >= 0) m->set("hopCount", variant(r.hops));
      if (!first && *c.secondText) m->set("text", c.secondText);
      first = false;
      EXPECT_EQ(arrive(m), receiveReply::taken());
    }
    EXPECT_EQ(filed() - before, c.shown);
  }
  EXPECT_EQ(log.lines().filter("came by another road; shown once").size(), 5);
  EXPECT_TRUE(log.lines().filter("arrived again").isEmpty());
}

}  // namespace
}  // namespace quillet
