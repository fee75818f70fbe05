// Control mail as it arrives: each kind carried out for a sender with the right to ask for it and
// refused (and logged) for anyone else; what answers and pushes carry; the name-list merge rules.
#include <gtest/gtest.h>

#include "core/CRLFstuff.h"
#include "core/ZQprefs.h"
#include "core/betaStuff.h"
#include "core/hashStuff.h"
#include "core/testReports.h"
#include "directory/testDestinationList.h"
#include "messaging/XJmessengerServer.h"
#include "messaging/XJroutingTable.h"
#include "messaging/serverTestSupport.h"

namespace quillet {
namespace {

// The messenger with its name-list handling in reach of the tests; the control mail about
// `failing` fails as a fault of ours would.
struct openMessenger : XJmessengerServer {
  using XJmessengerServer::handleControlMailNameListSettings;
  using XJmessengerServer::XJmessengerServer;
  void send(const QString& id, const QString& text, const list& destinations,
            XJtransferProgress* progress, std::shared_ptr<XJattacher> attacher,
            std::shared_ptr<Dictionary> extras, int32_t folderAfterSend) override {
    if (!failing.isEmpty() && extras && extras->lookup("name").toString() == failing)
      throw std::runtime_error("a fault while making the mail");
    XJmessengerServer::send(id, text, destinations, progress, attacher, std::move(extras),
                            folderAfterSend);
  }
  QString failing;
};

class controlMailTest : public oneNodeTest<openMessenger> {
 protected:
  controlMailTest() {
    log.log.logLevel = 3;
    networking->set("adminNames", "Boss; Chief");
    for (const char* name : {"Bob", "Carl", "Dan", "Boss"}) peer(name, true, true);
  }

  // Control mail as it arrives from `sender`, on a connection from where we hold him unless the
  // test says otherwise.
  std::shared_ptr<XJmessage> ctrl(const QString& kind, const QString& sender, bool enciphered) {
    auto m = std::make_shared<XJmessage>("msg", messageOrigin{"linux", "5.0", "", sender}, "Me");
    m->set("id", QString::number(++lastId));
    m->set("ZQtype", "ctrl");
    m->set("ZQctrlType", kind);
    m->set("orig", sender);
    m->arrivedEnciphered = enciphered;
    if (auto known = node->destinations->getDestination(sender))
      m->arrivedFrom = known->TCPIPdest.ipAddr;
    return m;
  }
  static QString encoded(hash& store) {
    return CRLFstuff::CRLFencoder(hashStuff::serializeHash(store));
  }
  // A merging name list that answers no request, from `sender`, naming `user` on-line.
  std::shared_ptr<XJmessage> pushNaming(const QString& user, const QString& sender) {
    auto listed = std::make_shared<XJdestination>(user, "linux", "5.0", "", 2000);
    listed->TCPIPdest.available = true;
    aHash list;
    list.set(user, variant(listed));
    auto m = ctrl("settings", sender, true);
    m->set("ZQnameList", encoded(list));
    m->set("ZQnameList+", true);
    return m;
  }
  void arrive(const std::shared_ptr<XJmessage>& m) {
    EXPECT_EQ(messenger->XJreceiverClientReceiveMessage(m, "msg", false), receiveReply::taken());
  }
  // The control mail of `kind` this peer has made and stored.
  std::shared_ptr<XJmessage> made(const QString& kind) {
    spinFor(50);  // sends run on a later turn
    QStringList keys;
    messenger->messages->keysAsStringList(keys);
    for (const QString& key : keys)
      if (auto m = messenger->messages->getM(key); m && m->get("ZQctrlType").toString() == kind)
        return m;
    return nullptr;
  }
  // Whether a refusal whose text begins with `what` was logged for `sender`.
  bool refusedFrom(const QString& sender, const QString& what = {}) {
    for (const QString& line : log.lines())
      if (line.contains("refused " + what) && line.endsWith("from " + sender)) return true;
    return false;
  }

  int lastId = 7000;
};

TEST_F(controlMailTest, AdministratorsPushOnlyOverACipherAndOnlyKnownSettings) {
  struct testCase {
    const char* sender;
    bool enciphered;
    bool applied;
  };
  const testCase cases[] = {
      {"Carl", true, false}, {"Boss", false, false}, {"Boss", true, true}, {"chief", true, true}};
  ZQprefs prefs(dir.path());
  messenger->mainSettings = &prefs;
  for (const testCase& c : cases) {
    SCOPED_TRACE(c.sender);
    log.content.clear();
    networking->set("useUDPscan", true);
    aHash push;
    push.set("useUDPscan", false);
    push.set("listenPort", int32_t{9999});
    push.set("netPass", "stolen");
    push.set("bogusKey", int32_t{1});
    push.set("maxHops", "many");
    prefs.set("logLevel", int32_t{4});
    aHash mainPush;
    mainPush.set("logLevel", int32_t{6});
    mainPush.set("noSuchPreference", true);
    auto m = ctrl("settingsAdmin", c.sender, c.enciphered);
    m->set("ZQnet", encoded(push));
    m->set("ZQprefs", encoded(mainPush));
    arrive(m);
    EXPECT_EQ(networking->get("useUDPscan").toBool(), !c.applied);
    EXPECT_EQ(prefs.get("logLevel").toInt(), c.applied ? 6 : 4);
    EXPECT_FALSE(prefs.defined("noSuchPreference"));
    EXPECT_EQ(refusedFrom(c.sender, "an administrator's"), !c.applied);
    // Whoever pushes: the port, the pass phrase and unknown or ill-typed keys stay as they were.
    EXPECT_EQ(networking->get("listenPort").toInt(), 3484);
    EXPECT_EQ(networking->get("netPass").toString(), "vondagle");
    EXPECT_FALSE(networking->defined("bogusKey"));
    EXPECT_EQ(networking->get("maxHops").toInt(), 5);
  }
  // Nothing of it is kept as a message.
  EXPECT_EQ(messenger->messages->len(), 0);
}

// A name is all an administrator shows, and any member may claim it: a push turns encryption on,
// never off.
TEST_F(controlMailTest, APushNeverTurnsEncryptionOff) {
  for (bool on : {true, false}) {
    SCOPED_TRACE(on);
    log.content.clear();
    networking->set("useEncryption", on);
    networking->set("useUDPscan", true);
    aHash push;
    push.set("useEncryption", !on);
    push.set("useUDPscan", false);
    auto m = ctrl("settingsAdmin", "Boss", true);
    m->set("ZQnet", encoded(push));
    arrive(m);
    EXPECT_TRUE(networking->get("useEncryption").toBool());
    EXPECT_FALSE(networking->get("useUDPscan").toBool());  // the rest of the push is taken
    EXPECT_EQ(refusedFrom("Boss",
                          "turning encryption off (encryption is turned off at each "
                          "machine)"),
              on);
  }
}

TEST_F(controlMailTest, RenamesOfOthersOnlyFromAnAdministrator) {
  networking->set("routing", "Dan");
  messenger->routingTable = std::make_shared<XJroutingTable>("Dan");
  auto rename = [&](const QString& sender, bool enciphered, const QString& from,
                    const QString& to) {
    auto m = ctrl("chgName", sender, enciphered);
    m->set("name", from);
    m->set("nameNew", to);
    arrive(m);
  };
  rename("Carl", true, "Bob", "Bea");
  EXPECT_TRUE(node->destinations->getDestination("Bob"));
  EXPECT_TRUE(refusedFrom("Carl"));
  rename("Boss", false, "Bob", "Bea");
  EXPECT_TRUE(node->destinations->getDestination("Bob"));
  rename("Boss", true, "Bob", "Bea");
  EXPECT_FALSE(node->destinations->getDestination("Bob"));
  EXPECT_TRUE(node->destinations->getDestination("Bea"));
  // A user may rename itself, and a server's rename follows it into "routing".
  rename("Dan", false, "Dan", "Dana");
  EXPECT_TRUE(node->destinations->getDestination("Dana"));
  EXPECT_EQ(networking->get("routing").toString(), "Dana");
  rename("Carl", true, "Carl", "Carl/x");
  EXPECT_TRUE(node->destinations->getDestination("Carl"));
}

TEST_F(controlMailTest, SettingsAreTakenOnlyAsTheAnswerToOurRequest) {
  messenger->sendControlMailReqSettings("ZQnameList+", names("Boss"), "");
  auto request = made("reqSettings");
  ASSERT_TRUE(request);
  const QString id = request->get("ZQreqSettingsID").toString();
  EXPECT_EQ(id.size(), 32);

  auto answer = [&](const QString& requestID, const QString& user) {
    aHash list;
    list.set(user, variant(std::make_shared<XJdestination>(user, "linux", "5.0", "", 2000)));
    aHash net;
    net.set("useUDPscan", false);
    auto m = ctrl("settings", "Boss", true);
    m->set("ZQreqSettingsID", requestID);
    m->set("ZQnameList", encoded(list));
    m->set("ZQnameList+", true);
    m->set("ZQnet", encoded(net));
    arrive(m);
    return bool(node->destinations->getDestination(user));
  };
  EXPECT_FALSE(answer("", "Zed"));
  EXPECT_FALSE(answer("0123", "Zed"));
  EXPECT_TRUE(refusedFrom("Boss"));
  EXPECT_TRUE(answer(id, "Zed"));
  EXPECT_TRUE(answer(id, "Zoe"));                       // several servers may answer one request
  EXPECT_TRUE(networking->get("useUDPscan").toBool());  // only the name list is taken
  clock.now += XJmessengerServer::kRequestLifeTicks + 1;
  EXPECT_FALSE(answer(id, "Zack"));
}

// A server pushes its list unasked whenever its directory changes: a server that proved itself
// here (its ping answered at its recorded address) is heard, for names to merge and nothing else;
// anyone else, or a server not proven where it now is, stays refused.
TEST_F(controlMailTest, AProvenServersPushIsMergedAndNothingElse) {
  ZQprefs prefs(dir.path());
  messenger->mainSettings = &prefs;
  prefs.set("logLevel", int32_t{4});
  peer("Srv", true, true, "s");
  peer("Claim", false, true, "s");  // calls itself a server, never answered a ping of ours
  peer("Moved", true, true, "s");   // answered, then was heard from another address
  node->destinations->addTCPIP("Moved", "127.0.0.50", true, "linux", "5.0", "s", true);
  ASSERT_FALSE(node->destinations->getDestination("Moved")->isProvenServer());
  struct testCase {
    const char* sender;
    bool merge;
    const char* refusal;  // null: the name list is taken
  };
  const char* const unasked = "settings that answer no request of ours";
  const testCase cases[] = {{"Srv", true, nullptr},   {"Srv", false, "a replacing name list"},
                            {"Claim", true, unasked}, {"Moved", true, unasked},
                            {"Carl", true, unasked},  {"Stranger", true, unasked}};
  int n = 0;
  for (const testCase& c : cases) {
    SCOPED_TRACE(std::string(c.sender) + (c.merge ? " merging" : " replacing"));
    log.content.clear();
    const QString user = QString("Newcomer %1").arg(++n);
    auto listed = std::make_shared<XJdestination>(user, "linux", "5.0", "", 2000);
    listed->TCPIPdest.available = true;
    aHash list;
    list.set(user, variant(listed));
    aHash net;
    net.set("useUDPscan", false);
    aHash mainPush;
    mainPush.set("logLevel", int32_t{6});
    auto m = ctrl("settings", c.sender, true);
    m->set("ZQreqSettingsID", "");
    m->set("ZQnameList", encoded(list));
    if (c.merge) m->set("ZQnameList+", true);
    m->set("ZQnet", encoded(net));
    m->set("ZQprefs", encoded(mainPush));
    arrive(m);
    auto got = node->destinations->getDestination(user);
    EXPECT_EQ(bool(got), !c.refusal);
    if (got) {
      // Behind the server that named it, as the server saw it.
      EXPECT_EQ(got->getData("s"), c.sender);
      EXPECT_TRUE(got->TCPIPdest.available);
      EXPECT_TRUE(refusedFrom(c.sender, "the store ZQnet in a push"));
      EXPECT_TRUE(refusedFrom(c.sender, "the store ZQprefs in a push"));
    } else {
      EXPECT_TRUE(refusedFrom(c.sender, c.refusal));
    }
    // Whoever pushes: nothing but names, and no list takes the place of ours.
    EXPECT_TRUE(networking->get("useUDPscan").toBool());
    EXPECT_EQ(prefs.get("logLevel").toInt(), 4);
    EXPECT_TRUE(node->destinations->getDestination("Bob"));
  }
}

// Whoever sends a message writes its "orig": a push naming a proven server is heard only from the
// address where that server answered our ping, and from its new one once it has answered there.
TEST_F(controlMailTest, APushIsTakenOnlyFromWhereItsServerAnsweredOurPing) {
  const QString unasked = "refused settings that answer no request of ours";
  struct step {
    const char* heardAt;  // where the server's hello comes from
    bool answered;        // and it answers our ping there
    const char* from;     // where the push naming it comes from
    bool taken;
  };
  const step steps[] = {
      {"127.0.0.55", true, "127.0.0.55", true},
      {"127.0.0.55", true, "127.0.0.99", false},
      {"127.0.0.66", false, "127.0.0.66", false},  // moved, not proven there yet
      {"127.0.0.66", true, "127.0.0.66", true},
      {"127.0.0.66", true, "127.0.0.55", false},
      {"127.0.0.66", true, "", false},
  };
  int n = 0;
  for (const step& s : steps) {
    SCOPED_TRACE(QString("proven at %1 (%2), push from %3")
                     .arg(s.heardAt, s.answered ? "answered" : "not yet", s.from)
                     .toStdString());
    log.content.clear();
    node->destinations->addTCPIP("Srv", s.heardAt, true, "linux", "5.0", "s", true);
    if (s.answered) node->destinations->markPingAnswered("Srv", s.heardAt);
    const QString user = QString("Ghost %1").arg(++n);
    auto m = pushNaming(user, "Srv");
    m->arrivedFrom = s.from;
    arrive(m);
    auto got = node->destinations->getDestination(user);
    EXPECT_EQ(bool(got), s.taken);
    if (got) {
      EXPECT_EQ(got->getData("s"), "Srv");
    }
    const QString where = *s.from ? QString(s.from) : QString("no connection");
    const QString line =
        !s.answered ? unasked + " from Srv" : unasked + " naming Srv, from " + where;
    EXPECT_EQ(log.lines().filter(line).size(), s.taken ? 0 : 1) << log.content.toStdString();
  }
}

// A server that hands a push on sends it from its own proven address, in whatever name its writer
// gave it: a push counts only when it came straight from its server, without a road.
TEST_F(controlMailTest, APushHandedOnByAServerIsRefused) {
  peer("Srv", true, true, "s");
  struct testCase {
    variant hopCount;  // nil: none
    const char* road;  // "Mreceived"; empty: none
    bool taken;
  };
  const testCase cases[] = {{variant(), "", true},
                            {variant(int32_t{0}), "", false},
                            {variant(), "Walt", false},
                            {variant(int32_t{1}), "Walt;Tom", false}};
  int n = 0;
  for (const testCase& c : cases) {
    SCOPED_TRACE(QString("hops %1, road %2").arg(c.hopCount.toString(), c.road).toStdString());
    log.content.clear();
    const QString user = QString("Ghost %1").arg(++n);
    auto m = pushNaming(user, "Srv");
    if (!c.hopCount.isNil()) m->set("hopCount", c.hopCount);
    if (*c.road) m->set("Mreceived", c.road);
    arrive(m);
    EXPECT_EQ(bool(node->destinations->getDestination(user)), c.taken);
    EXPECT_EQ(refusedFrom("Srv", "settings that answer no request of ours handed on by a server"),
              !c.taken)
        << log.content.toStdString();
  }
}

TEST_F(controlMailTest, RequestsAreAnsweredWithTheNameListAlone) {
  auto m = ctrl("reqSettings", "Carl", true);
  m->set("ZQreqSettings", "ZQprefs;ZQnet;ZQnameList+");
  m->set("ZQreqSettingsID", "abc");
  arrive(m);
  auto reply = made("settings");
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->getTo(), "Carl");
  EXPECT_EQ(reply->get("ZQreqSettingsID").toString(), "abc");
  EXPECT_TRUE(reply->defined("ZQnameList+"));
  EXPECT_FALSE(reply->defined("ZQnet"));
  aHash list;
  hashStuff::unserializeHash(list, CRLFstuff::CRLFdecoder(reply->get("ZQnameList").toString()));
  EXPECT_TRUE(list.get("Bob").as<XJdestination>());
  EXPECT_EQ(reply->get("ZQctrlType").toString(), "settings");

  // A request for nothing we give gets no answer.
  messenger->messages->clear();
  auto none = ctrl("reqSettings", "Carl", true);
  none->set("ZQreqSettings", "ZQgroups");
  arrive(none);
  EXPECT_FALSE(made("settings"));
}

TEST_F(controlMailTest, ThePassPhraseNeverLeaves) {
  XJmessengerServer::settingsDictionary settings;
  settings.set("ZQnet", networking.get());
  settings.set("ZQgroups+", nullptr);
  messenger->sendControlMailSettings(settings, names("Boss"), "", false, true);
  auto push = made("settingsAdmin");
  ASSERT_TRUE(push);
  aHash net;
  hashStuff::unserializeHash(net, CRLFstuff::CRLFdecoder(push->get("ZQnet").toString()));
  EXPECT_TRUE(net.defined("useUDPscan"));
  EXPECT_FALSE(net.defined("netPass"));
  EXPECT_TRUE(push->get("ZQgroups+").toBool());
}

TEST_F(controlMailTest, DeletionsAreDatedNoLaterThanTheirArrival) {
  auto m = ctrl("delName", "Carl", false);
  m->set("name", "Bob");
  m->set("date", messenger->currentDate() + 1e6);
  arrive(m);
  EXPECT_FALSE(node->destinations->getDestination("Bob"));
  EXPECT_LE(node->destinations->deletedNames->get("Bob").toDouble(), messenger->currentDate() + 1);
  auto own = ctrl("delName", "Carl", false);
  own->set("name", "Me");
  arrive(own);
  EXPECT_TRUE(node->destinations->getDestination("Me"));
  arrive(ctrl("xyz", "Carl", false));
  EXPECT_EQ(messenger->messages->len(), 0);
}

// Administrators' pushes and renames are sent for three days, whatever the base period: one
// recorded and played back hours later is answered as taken and rolls nothing back.
TEST_F(controlMailTest, APushOrRenamePlayedBackWithinItsPeriodIsNotAppliedAgain) {
  ZQprefs prefs(dir.path());
  messenger->mainSettings = &prefs;
  messenger->returnAfterDelta = 10;  // as the program sets it
  auto push = [&] {
    aHash net;
    net.set("useUDPscan", false);
    auto m = ctrl("settingsAdmin", "Boss", true);
    m->set("id", "500");
    m->set("ZQnet", encoded(net));
    return m;
  };
  auto rename = [&](const char* id, const QString& from, const QString& to) {
    auto m = ctrl("chgName", "Boss", true);
    m->set("id", id);
    m->set("name", from);
    m->set("nameNew", to);
    return m;
  };
  networking->set("useUDPscan", true);
  arrive(push());
  ASSERT_FALSE(networking->get("useUDPscan").toBool());
  arrive(rename("501", "Bob", "Bea"));
  ASSERT_TRUE(node->destinations->getDestination("Bea"));
  // Changed back since: by hand here, by a later rename there.
  networking->set("useUDPscan", true);
  arrive(rename("502", "Bea", "Bob"));
  ASSERT_TRUE(node->destinations->getDestination("Bob"));
  for (double later : {2 * 3600.0, 3 * 86400.0}) {
    SCOPED_TRACE(later);
    dateShift = later;
    arrive(push());
    arrive(rename("501", "Bob", "Bea"));
    EXPECT_TRUE(networking->get("useUDPscan").toBool());
    EXPECT_TRUE(node->destinations->getDestination("Bob"));
    EXPECT_FALSE(node->destinations->getDestination("Bea"));
  }
}

TEST_F(controlMailTest, ControlMailInOurOwnNameIsRefused) {
  networking->set("adminNames", "Boss;Me");
  networking->set("useUDPscan", true);
  auto inOurName = [&](const QString& kind) {
    auto m = ctrl(kind, "me", true);
    m->set("name", kind == "chgName" ? "Me" : "Bob");
    m->set("nameNew", "Taken");
    m->set("ZQreqSettings", "ZQnameList+");
    aHash net;
    net.set("useUDPscan", false);
    m->set("ZQnet", encoded(net));
    return m;
  };
  for (const char* kind : {"chgName", "delName", "settingsAdmin", "reqSettings"}) {
    SCOPED_TRACE(kind);
    log.content.clear();
    arrive(inOurName(kind));
    EXPECT_TRUE(refusedFrom("me", "control mail"));
  }
  EXPECT_EQ(node->myname, "Me");
  EXPECT_TRUE(node->destinations->getDestination("Me"));
  EXPECT_FALSE(node->destinations->getDestination("Taken"));
  EXPECT_TRUE(node->destinations->getDestination("Bob"));
  EXPECT_TRUE(networking->get("useUDPscan").toBool());
  EXPECT_FALSE(made("settings"));

  // So what we ask of ourselves is done at once, and the mail goes to the others alone.
  messenger->sendControlMailToAllDeleteName(names("Bob"));
  EXPECT_FALSE(node->destinations->getDestination("Bob"));
  auto deletion = made("delName");
  ASSERT_TRUE(deletion);
  EXPECT_EQ(deletion->getTo(), "Carl;Dan;Boss");
}

// A whole office deleted at once (the users window's OK): the windows are told once, not once a
// name, and each name's mail goes to those who stay, not to the others deleted with it (mail
// nobody would take, one for every name of the rest).
TEST_F(controlMailTest, DeletingManyNamesAtOnceIsOnePass) {
  recordingClient window;
  node->destinations->registerDestinationStatusClient(&window);
  list going;
  for (int i = 0; i < 200; ++i) {
    const QString name = QString("Gone %1").arg(i);
    peer(name, true, false);
    going.append(name);
  }
  going.append("Never Known");
  messenger->sendControlMailToAllDeleteName(going);
  EXPECT_EQ(window.heard.join('|').toStdString(), "refresh ");
  for (const variant& name : going.a) {
    EXPECT_FALSE(node->destinations->getDestination(name.toString()));
    EXPECT_TRUE(node->destinations->deletedNames->defined(name.toString()));
  }
  const auto mails = [&] {
    QMap<QString, QString> toByName;
    QStringList keys;
    messenger->messages->keysAsStringList(keys);
    for (const QString& key : keys)
      if (auto m = messenger->messages->getM(key); m && m->get("ZQctrlType") == "delName")
        toByName[m->get("name").toString()] = m->getTo();
    return toByName;
  };
  ASSERT_TRUE(spinUntil([&] { return mails().size() >= going.len(); }));
  QStringList recipients = mails().values();
  recipients.removeDuplicates();
  EXPECT_EQ(recipients.join('|').toStdString(), "Bob;Carl;Dan;Boss");
  node->destinations->unregisterDestinationStatusClient(&window);
}

// Names deleted just before a quit: the quit makes the mails still waiting for their turn, which
// would otherwise end with the program and never reach the colleagues. One mail that fails (a
// fault of ours, reported) takes none of the others with it, on later turns or at the quit.
TEST_F(controlMailTest, EveryDeletionGetsItsMailThoughOneFailsOrTheQuitComesFirst) {
  testReports reports;
  for (const bool atQuit : {false, true}) {
    SCOPED_TRACE(atQuit ? "made at the quit" : "made on later turns");
    const QString prefix = atQuit ? "Left" : "Gone";
    list going;
    for (int i = 0; i < 300; ++i) {
      const QString name = QString("%1 %2").arg(prefix).arg(i);
      peer(name, true, false);
      going.append(name);
    }
    messenger->failing = prefix + " 1";
    const int before = messenger->messages->len();
    messenger->sendControlMailToAllDeleteName(going);
    if (atQuit)
      messenger->makeWaitingDeletionMails();  // no turn of the event loop in between
    else
      EXPECT_TRUE(spinUntil([&] { return messenger->messages->len() - before >= 299; }));
    EXPECT_EQ(messenger->messages->len() - before, 299);
    betaStuff::forgetCaughtBug();
  }
  EXPECT_EQ(reports.quits, 2);
}

// A colleague who deletes a whole office sends a mail for each name: the windows read the list
// again once for the run, not once a mail, and the list loses every name.
TEST_F(controlMailTest, ARunOfDeletionsFromAPeerIsOneRefresh) {
  recordingClient window;
  node->destinations->registerDestinationStatusClient(&window);
  for (int i = 0; i < 200; ++i) peer(QString("Gone %1").arg(i), true, false);
  for (int i = 0; i < 200; ++i) {
    auto m = ctrl("delName", "Carl", false);
    m->set("name", QString("Gone %1").arg(i));
    arrive(m);
  }
  ASSERT_TRUE(spinUntil([&] { return !window.heard.isEmpty(); }));
  EXPECT_EQ(window.heard.join('|').toStdString(), "refresh ");
  for (int i = 0; i < 200; ++i)
    EXPECT_FALSE(node->destinations->getDestination(QString("Gone %1").arg(i)));
  node->destinations->unregisterDestinationStatusClient(&window);
}

// --- the name list ----------------------------------------------------------------------

class nameListTest : public controlMailTest {
 protected:
  // `user` as a server's list gives it.
  std::shared_ptr<XJdestination> listed(const QString& user, bool on, double seenByServer,
                                        const QString& flags = {}) {
    auto d = std::make_shared<XJdestination>(user, "linux", "5.1", flags, 5000);
    d->TCPIPdest.available = on;
    d->TCPIPdest.ipAddr = "127.0.0.98";
    d->lastTimeSeenByMe = seenByServer;
    return d;
  }
  void apply(const QString& sender, aHash& list, bool merge = true) {
    auto m = ctrl("settings", sender, true);
    if (merge) m->set("ZQnameList+", true);
    messenger->handleControlMailNameListSettings(m, list);
  }
};

TEST_F(nameListTest, AServersFresherNewsOfAUserIsTaken) {
  peer("Srv", true, true, "s");
  struct testCase {
    double seenByServer;
    bool taken;
  };
  for (const testCase& c : {testCase{1010, false}, testCase{1031, true}}) {
    SCOPED_TRACE(c.seenByServer);
    peer("Bob", true, true);
    aHash list;
    list.set("Bob", variant(listed("Bob", false, c.seenByServer)));
    apply("Srv", list);
    auto bob = node->destinations->getDestination("Bob");
    EXPECT_EQ(bob->TCPIPdest.available, !c.taken);
    EXPECT_EQ(bob->TCPIPdest.ipAddr.isEmpty(), c.taken);
    EXPECT_EQ(bob->getData("s") == "Srv", c.taken);
  }
  // Second-hand news from a server counts on a client, not on a server.
  peer("Bob", true, true);
  aHash secondHand;
  secondHand.set("Bob", variant(listed("Bob", false, 0)));
  node->myFlagsSet("s");
  apply("Srv", secondHand);
  EXPECT_TRUE(node->destinations->getDestination("Bob")->TCPIPdest.available);
  node->myFlagsClear("s");
  apply("Srv", secondHand);
  EXPECT_FALSE(node->destinations->getDestination("Bob")->TCPIPdest.available);
}

TEST_F(nameListTest, NewUsersAndWhatIsNeverTaken) {
  peer("Srv", true, true, "s");
  peer("Old", false, true, "s");
  peer("Cli", false, true)->setData("s", "Old");
  aHash list;
  list.set("Nina", variant(listed("Nina", true, 900)));
  list.set("Me", variant(listed("Me", false, 9999)));
  list.set("Old", variant(listed("Old", false, 9999)));  // gone, and no longer a server
  list.set("Bad/Name", variant(listed("Bad/Name", true, 900)));
  list.set("Alias", variant(listed("Other", true, 900)));
  list.set("Text", "not a record");
  apply("Srv", list);
  auto nina = node->destinations->getDestination("Nina");
  ASSERT_TRUE(nina);
  EXPECT_TRUE(nina->TCPIPdest.available);
  EXPECT_EQ(nina->getData("s"), "Srv");
  EXPECT_TRUE(nina->TCPIPdest.ipAddr.isEmpty());
  EXPECT_TRUE(node->destinations->getDestination("Me")->TCPIPdest.available);
  EXPECT_EQ(node->destinations->getDestination("Cli")->getData("s"), "");
  for (const char* dropped : {"Bad/Name", "Alias", "Other", "Text"})
    EXPECT_FALSE(node->destinations->getDestination(dropped)) << dropped;

  // From a peer that is no server, new users come in off-line and nothing else changes.
  aHash fromPeer;
  fromPeer.set("Olga", variant(listed("Olga", true, 900)));
  fromPeer.set("Nina", variant(listed("Nina", false, 99999)));
  apply("Carl", fromPeer);
  EXPECT_FALSE(node->destinations->getDestination("Olga")->TCPIPdest.available);
  EXPECT_TRUE(node->destinations->getDestination("Nina")->TCPIPdest.available);
}

TEST_F(nameListTest, AReplacingListKeepsOurOwnRecord) {
  aHash list;
  list.set("Me", variant(listed("Me", false, 1)));
  list.set("Nina", variant(listed("Nina", true, 900)));
  apply("Boss", list, false);
  EXPECT_EQ(node->destinations->len(), 2);
  auto me = node->destinations->getDestination("Me");
  EXPECT_EQ(me->TCPIPdest.ipAddr, "127.0.0.1");
  auto nina = node->destinations->getDestination("Nina");
  EXPECT_EQ(nina->lastTimeSeenByMe, 0);
  EXPECT_TRUE(nina->TCPIPdest.ipAddr.isEmpty());
  aHash empty;
  apply("Boss", empty, false);
  EXPECT_EQ(node->destinations->len(), 1);
}

TEST_F(nameListTest, NoListGrowsTheUsersBeyondTheirLimit) {
  const int32_t limit = XJdestinationList::maxNames;
  aHash list;
  for (int32_t i = 0; i < limit + 5; ++i) {
    const QString user = QString("User %1").arg(i);
    list.set(user, variant(listed(user, true, 900)));
  }
  apply("Boss", list, false);
  EXPECT_EQ(node->destinations->len(), limit);
  EXPECT_TRUE(node->destinations->getDestination("Me"));
  aHash more;
  more.set("Nina", variant(listed("Nina", true, 900)));
  apply("Boss", more);
  // No listed name ever answered a ping here: one of them makes room.
  EXPECT_TRUE(node->destinations->getDestination("Nina"));
  EXPECT_EQ(node->destinations->len(), limit);
  // One, for all the new names of a list: its names do not push one another out.
  aHash many;
  for (const char* user : {"Olga", "Paul", "Rita"})
    many.set(user, variant(listed(user, true, 900)));
  const int32_t before = node->destinations->len();
  apply("Boss", many);
  EXPECT_EQ(node->destinations->len(), before);
  EXPECT_TRUE(node->destinations->getDestination("Olga"));
  EXPECT_FALSE(node->destinations->getDestination("Paul"));
  EXPECT_FALSE(node->destinations->getDestination("Rita"));
}

}  // namespace
}  // namespace quillet
