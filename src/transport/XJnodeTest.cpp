#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QSet>

#include "core/exceptions.h"
#include "core/testApplication.h"
#include "core/testLog.h"
#include "core/testReports.h"
#include "directory/TCPIPaddress.h"
#include "transport/XJnode.h"
#include "transport/XJnodeParameters.h"
#include "transport/XJreceiverClient.h"
#include "transport/XJstuff.h"

namespace quillet {
namespace {

struct nullReceiver : XJreceiverClient {
  receiveReply XJreceiverClientReceiveMessage(std::shared_ptr<XJmessage>, const QString&,
                                              bool) override {
    return receiveReply::taken();
  }
};

TEST(XJnodeParametersTest, DefaultsAndWhatTheNodeCopies) {
  testApplication();
  XJnodeParameters p("Ann Lee", "5.0");
  const QDir home(XJnodeParameters::applicationFolder());
  EXPECT_EQ(p.port, 3484);
  EXPECT_TRUE(p.useCompression);
  EXPECT_FALSE(p.realSendToSelf);
  EXPECT_EQ(p.destListFile, home.filePath("destlist"));
  EXPECT_EQ(p.deletedNameFile, home.filePath("deleted names"));
  EXPECT_EQ(p.privateNotesFile, home.filePath("notes"));
  EXPECT_EQ(p.attachmentsFolder, home.path());

  p.port = 4000;
  p.realSendToSelf = true;
  p.useCompression = false;
  p.attachmentsFolder = "/tmp/att";
  XJnode node;
  node.setParams(p);
  EXPECT_EQ(node.getMyname(), "Ann Lee");
  EXPECT_EQ(node.getVersion(), "5.0");
  EXPECT_EQ(node.port, 4000);
  EXPECT_TRUE(node.realSendToSelf);
  EXPECT_FALSE(node.useCompression);
  EXPECT_EQ(node.attachmentsFolder, "/tmp/att");
  EXPECT_TRUE(node.myFlags.isEmpty());
}

TEST(XJnodeTest, ALaterReceiverClientReplacesTheEarlierOne) {
  XJnode node;
  nullReceiver first, second;
  node.registerReceiverClient(&first, "msg");
  node.registerReceiverClient(&second, "MSG");
  EXPECT_EQ(node.receiverClientFor("Msg"), &second);
  EXPECT_EQ(node.receiveClients.size(), 1);
  EXPECT_EQ(node.receiverClientFor("ping"), nullptr);
}

// The node's sends are recorded, by address, instead of being made.
void recordPings(XJnode& node, QStringList& pinged) {
  node.makeSendConn = [&pinged](XJnode&,
                                const sendRequest& request) -> std::shared_ptr<XJsendConn> {
    if (auto* to = dynamic_cast<TCPIPaddress*>(request.address.get())) pinged << to->address;
    return nullptr;
  };
}

// A whole office says hello together: the answers do not all leave at once (each of them would
// meet the same new peer at the same moment), yet every one of them goes, once, within moments.
TEST(XJnodeTest, AnswersToAnOfficesHellosLeaveSpreadOutAndEachOnce) {
  testApplication();
  XJnode node;
  QStringList pinged;
  recordPings(node, pinged);
  node.ownHelloSent();  // the hellos come after ours
  constexpr int peers = 249;
  QString label;
  for (int i = 1; i <= peers; ++i)
    node.sendAnsweringPing(QStringLiteral("10.0.1.%1").arg(i), label);
  EXPECT_LT(pinged.size(), peers / 4) << "answered all at once";
  QElapsedTimer waited;
  waited.start();
  while (pinged.size() < peers && waited.elapsed() < 10000)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  EXPECT_EQ(pinged.size(), peers);
  EXPECT_EQ(QSet<QString>(pinged.begin(), pinged.end()).size(), peers);
}

// A peer that pinged us knows us from our answer: our own answer to its hello, still waiting,
// and our retries to it are dropped, so each pair of an office meets over one connection.
TEST(XJnodeTest, APingFromAPeerDropsOurWaitingAnswerAndRetriesToIt) {
  testApplication();
  XJnode node;
  QStringList pinged;
  recordPings(node, pinged);
  node.ownHelloSent();
  // The answers leave from the event loop, which has not run yet.
  QString label;
  for (const char* address : {"10.0.1.1", "10.0.1.2"}) node.sendAnsweringPing(address, label);
  ASSERT_TRUE(node.helloAnswers->isWaiting("10.0.1.1"));
  // A peer that found us busy is followed.
  node.pingRetries->ended("10.0.1.3", nullptr, pingRetrier::outcome::busy);
  ASSERT_TRUE(node.pingRetries->isFollowed("10.0.1.3"));

  node.peerPinged("10.0.1.1");
  node.peerPinged("10.0.1.3");
  EXPECT_FALSE(node.helloAnswers->isWaiting("10.0.1.1"));
  EXPECT_FALSE(node.pingRetries->isFollowed("10.0.1.3"));
  QElapsedTimer waited;
  waited.start();
  while (!pinged.contains("10.0.1.2") && waited.elapsed() < 5000)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  EXPECT_EQ(pinged, QStringList{"10.0.1.2"});
}

TEST(XJstuffTest, LogsOnlyThroughTheLoggerItWasGiven) {
  testLog log(6);
  XJstuff::XJNinitializeNetworking(nullptr);
  XJstuff::XJNlog(3, "cat", "before");
  XJstuff::XJNinitializeNetworking(&log.log);
  XJstuff::XJNlog(3, "cat", "after");
  XJstuff::XJNinitializeNetworking(nullptr);
  EXPECT_EQ(log.lines(), QStringList{"cat\tafter"});
  EXPECT_EQ(XJstuff::XJNbufferSendSize, 64000);
}

}  // namespace
}  // namespace quillet

// ---------------------------------------------------------------------------------------------
// The node over a real destination list in a temporary folder; send connections are recorded by
// a fake maker instead of being opened.

#include <QFile>
#include <QTemporaryDir>

#include "core/list.h"
#include "core/listUtilities.h"
#include "core/preferences.h"
#include "directory/TCPIPaddress.h"
#include "directory/XJdestinationList.h"
#include "messages/XJattacher.h"
#include "messages/XJmessage.h"
#include "messages/messageIdGenerator.h"
#include "messages/textEncodings.h"
#include "transport/XJnodeClient.h"
#include "transport/XJsendConn.h"
#include "transport/XJsenderClient.h"
#include "transport/cipherFraming.h"
#include "transport/endpoint.h"
#include "transport/fakeCrypterHolder.h"
#include "transport/helloPacket.h"

namespace quillet {
namespace {

struct stdClient : XJnodeClient {
  std::shared_ptr<XJencryption> XJnodeClientMakeCrypter(const QString& type,
                                                        QString& error) override {
    if (type == "std") return std::make_shared<XJencryptionStandard>("shared secret");
    error = "unknown encryption type";
    return nullptr;
  }
};

struct recordingReceiver : XJreceiverClient {
  receiveReply XJreceiverClientReceiveMessage(std::shared_ptr<XJmessage> m, const QString& type,
                                              bool local) override {
    heard << type + (local ? " local " : " remote ") + m->get("text").toString();
    last = m;
    if (fails) throw NilObjectException("no envelope");
    return answer;
  }
  bool XJreceiverClientTakenBefore(XJmessage& m) override {
    return takenBefore.contains(m.get("text").toString());
  }
  QStringList heard;
  std::shared_ptr<XJmessage> last;
  receiveReply answer = receiveReply::taken("fine");
  bool fails = false;
  QStringList takenBefore;  // texts of the messages it says it took before
};

struct recordingSender : XJsenderClient {
  void XJsenderClientFinished(XJsendConn* conn, const QString& id, const QString& dest,
                              const QString& error) override {
    heard << QString("%1 %2 %3 [%4]").arg(conn ? "conn" : "null", id, dest, error);
  }
  void XJsenderClientStarting(XJsendConn*, const QString&, const QString&) override {}
  QStringList heard;
};

list names(const QString& text) { return listUtilities::splitList(text, ";"); }

class nodeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testApplication();
    XJnodeParameters p("Me", "5.0");
    p.destListFile = dir.filePath("Quillet 5 users");
    p.deletedNameFile = dir.filePath("deleted names");
    p.privateNotesFile = dir.filePath("notes");
    p.attachmentsFolder = dir.filePath("attachments");
    // Each request as "address:port platform type recipient-of-the-address".
    p.makers.sendConns = [this](XJnode&, const sendRequest& r) {
      auto* tcp = dynamic_cast<TCPIPaddress*>(r.address.get());
      sent << QString("%1:%2 %3 %4")
                  .arg(tcp ? tcp->address : "?")
                  .arg(tcp ? tcp->port : 0)
                  .arg(r.platform, r.message->get("type").toString());
      messages.push_back(r.message);
      addresses.push_back(r.address);
      return std::shared_ptr<XJsendConn>();
    };
    // What the addresses open, as "address:port".
    p.makers.endpoints = [this](endpointClient*, const QString& address, int32_t port) {
      opened << QString("%1:%2").arg(address).arg(port);
      return std::shared_ptr<endpoint>();
    };
    node = std::make_unique<XJnode>(p, &client);
    node->localInterface = [] {
      return destinationStuff::localAddress{"10.0.1.5", "255.255.255.0"};
    };
  }
  void addPeer(const QString& name, const QString& ip, bool available,
               const QString& platform = "linux") {
    node->destinations->addTCPIP(name, ip, available, platform, "5.0", "", true);
  }
  // Runs the event loop until it is idle (deferred work of the node included).
  static void settle() {
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  }

  QTemporaryDir dir;
  stdClient client;
  std::unique_ptr<XJnode> node;
  QStringList sent;
  std::vector<std::shared_ptr<XJmessage>> messages;
  std::vector<std::shared_ptr<XJaddress>> addresses;
  QStringList opened;
};

TEST_F(nodeTest, ConstructionAddsTheOwnEntryAndKeepsTheListFileToItsOwner) {
  auto own = node->destinations->getDestination("Me");
  ASSERT_TRUE(own);
  EXPECT_EQ(own->TCPIPdest.ipAddr, "127.0.0.1");
  const auto perms = QFile::permissions(dir.filePath("Quillet 5 users"));
  EXPECT_FALSE(perms &
               (QFile::ReadOther | QFile::WriteOther | QFile::ReadGroup | QFile::WriteGroup));
}

TEST_F(nodeTest, SendMessageRoutesEachRecipient) {
  recordingReceiver receiver;
  recordingSender sender;
  node->registerReceiverClient(&receiver, "msg");
  addPeer("Ann", "127.0.0.2", true, "mac os");
  addPeer("Away", "127.0.0.3", false);
  auto m = node->makeIDMessage("42", names("Ann;Me"), "hello", nullptr);

  node->sendMessage(m, names("Ann;Nobody;Away;me"), nullptr, &sender);
  // One connection, to the available peer on the node's port, with its platform.
  EXPECT_EQ(sent, QStringList{"127.0.0.2:3484 mac os msg"});
  // Our own name: a copy, delivered locally, and reported as delivered with no connection.
  EXPECT_EQ(receiver.heard, QStringList{"msg local hello"});
  EXPECT_NE(receiver.last, m);
  EXPECT_EQ(sender.heard, QStringList{"null 42 me []"});

  // A copy our own receiver refuses is no delivery: its sender hears the refusal.
  receiver.answer = receiveReply::refused("no room");
  sender.heard.clear();
  node->sendMessage(m, names("Me"), nullptr, &sender);
  EXPECT_EQ(sender.heard,
            QStringList{"null 42 Me [recipient did not accept the message and gave the error "
                        "message: no room]"});
  receiver.answer = receiveReply::taken("fine");
  sender.heard.clear();

  // Without a receiver client the local delivery still reports success.
  node->receiveClients.clear();
  node->sendMessage(m, names("Me"), nullptr, &sender);
  EXPECT_EQ(sender.heard.size(), 1);

  // Sending to ourselves for real goes over TCP to our own entry.
  node->realSendToSelf = true;
  sent.clear();
  node->sendMessage(m, "Me");
  EXPECT_EQ(sent, QStringList{"127.0.0.1:3484 linux msg"});
}

TEST_F(nodeTest, MakeIDMessageSetsItsKeysInOrder) {
  auto m = node->makeIDMessage("", names("Ann;Bob"), "text", nullptr);
  EXPECT_EQ(listUtilities::joinList(m->order, ","),
            "plat,vers,fromFlags,from,type,date,to,id,text,encoding");
  EXPECT_EQ(m->get("to").toString(), "Ann;Bob");
  EXPECT_TRUE(messageIdGenerator::isValidId(m->get("id").toString()));
  EXPECT_EQ(m->get("encoding").toInt(), textEncodings::kUTF8);

  XJattacher empty;
  m = node->makeIDMessage("7", names("Ann"), "text", &empty);
  EXPECT_FALSE(m->defined("attachmentNames"));
  EXPECT_FALSE(m->hasAttachments());
}

TEST_F(nodeTest, MakeIDMessagePacksOneBundleForAllRecipients) {
  QFile file(dir.filePath("report.txt"));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("quarterly figures");
  file.close();
  XJattacher attacher;
  ASSERT_TRUE(attacher.add(file.fileName()));
  addPeer("Ann", "127.0.0.2", true);
  auto m = node->makeIDMessage("7", names("Ann;Bob"), "see attached", &attacher);
  EXPECT_EQ(m->get("attachmentNames").toString(), "report.txt");
  EXPECT_TRUE(m->hasAttachments());
}

TEST_F(nodeTest, GetPlatformDestsComparesThreeLetters) {
  addPeer("Ann", "127.0.0.2", true, "macintosh");
  addPeer("Bob", "127.0.0.3", true, "linux");
  addPeer("Cy", "127.0.0.4", true, "mac");
  EXPECT_EQ(node->getPlatformDests("mac", names("Ann;Bob;Cy;Nobody")), "Ann;Cy");
  EXPECT_EQ(node->getPlatformDests("mac", names("Bob")), "");
}

TEST_F(nodeTest, HandleMessageDispatchesByType) {
  recordingReceiver receiver;
  node->registerReceiverClient(&receiver, "msg");
  const messageOrigin peer{"linux", "5.0", "", "Ann"};
  auto make = [&](const QString& type, const QString& to = "Ann;Me") {
    return std::make_shared<XJmessage>(type, peer, to);
  };

  auto untyped = std::make_shared<XJmessage>();
  struct expectation {
    std::shared_ptr<XJmessage> message;
    bool accepted;
    QString text;
  };
  auto text = make("msg");
  text->set("text", "hi");
  const QString notHere = QString::fromLatin1(XJnode::notAddressedHere);
  const std::vector<expectation> table = {
      {untyped, false, "no type!"},
      {make("ping", ""), true, QString::fromUtf8(node->helloPacketText())},
      {make("alert"), false, "unknown message type"},
      {text, true, "fine"},
      // Mail that names another user, or nobody, is not ours to take.
      {make("msg", "Ann;Bob"), false, notHere},
      {make("msg", ""), false, notHere},
  };
  for (const auto& row : table) {
    const auto reply = node->handleMessage(row.message);
    EXPECT_EQ(reply.accepted, row.accepted) << row.text.toStdString();
    EXPECT_EQ(reply.text, row.text);
  }
  EXPECT_EQ(receiver.heard, QStringList{"msg remote hi"});
  EXPECT_TRUE(helloPacket(node->helloPacketText()).isValid);

  // The receiver's refusal goes back as it is; a fault while the message is handled is reported
  // and refused, so that its sender keeps the message: never answered as taken.
  receiver.answer = receiveReply::refused("the message could not be stored");
  EXPECT_EQ(node->handleMessage(text), receiver.answer);
  testReports reports;
  receiver.fails = true;
  EXPECT_EQ(node->handleMessage(text), receiveReply::internalError());
  ASSERT_EQ(reports.shown.size(), 1);
  EXPECT_TRUE(reports.shown[0].startsWith("NilObjectException in XJnode::handleMessage"))
      << reports.shown[0].toStdString();
  EXPECT_TRUE(reports.shown[0].endsWith(":  no envelope")) << reports.shown[0].toStdString();
  EXPECT_EQ(reports.quits, 1);
}

// From the moment a bug is caught the program only waits for its end, which skips the quit's
// steps: every arrival, whatever its type, is turned away with an internal error (its sender keeps
// it and tries again later) and reaches nobody here.
TEST_F(nodeTest, AfterABugEveryArrivalIsRefusedAndReachesNobody) {
  recordingReceiver receiver;
  node->registerReceiverClient(&receiver, "msg");
  addPeer("Ann", "127.0.0.2", true);
  addPeer("Bob", "127.0.0.3", true);
  const messageOrigin ann{"linux", "5.0", "", "Ann"};
  auto make = [&](const QString& type) {
    auto m = std::make_shared<XJmessage>(type, ann, "");
    m->set("text", "hi");
    m->set("name", "Bob");
    return m;
  };
  testReports reports;
  // The report's own window runs the event loop: arrivals meet the refusal while it is open.
  QStringList whileShown;
  betaStuff::hooks().showMessage = [&](const QString&) {
    for (const char* type : {"ping", "msg", "bye", "delname"}) {
      const receiveReply reply = node->handleMessage(make(type));
      whileShown << QString("%1 %2 %3").arg(type).arg(reply.accepted).arg(reply.text);
    }
  };
  betaStuff::guarded([] { throw NilObjectException("no envelope"); });
  EXPECT_EQ(whileShown, QStringList({"ping 0 internal error", "msg 0 internal error",
                                     "bye 0 internal error", "delname 0 internal error"}));
  // And after it, until the end.
  EXPECT_EQ(node->handleMessage(make("msg")), receiveReply::internalError());
  settle();
  EXPECT_TRUE(receiver.heard.isEmpty()) << receiver.heard.join('|').toStdString();
  EXPECT_TRUE(node->destinations->isAvailable("Ann"));
  EXPECT_TRUE(node->destinations->getDestination("Bob"));
  EXPECT_EQ(reports.quits, 1);
}

TEST_F(nodeTest, ByeAndDelnameActOnceTheReplyHasGone) {
  const messageOrigin ann{"linux", "5.0", "", "Ann"};
  addPeer("Ann", "127.0.0.2", true);
  addPeer("Bob", "127.0.0.3", true);

  auto bye = std::make_shared<XJmessage>("bye", ann, "");
  bye->arrivedFrom = "127.0.0.2";
  auto reply = node->handleMessage(bye);
  EXPECT_TRUE(reply.accepted);
  EXPECT_TRUE(reply.text.isEmpty());
  EXPECT_TRUE(node->destinations->isAvailable("Ann"));  // not yet: the reply goes first
  settle();
  EXPECT_FALSE(node->destinations->isAvailable("Ann"));

  // A bye from a name nobody knows is still answered.
  const messageOrigin stranger{"linux", "5.0", "", "Stranger"};
  EXPECT_TRUE(node->handleMessage(std::make_shared<XJmessage>("bye", stranger, "")).accepted);

  for (const QString& victim : {QString("Bob"), QString("Me"), QString("bad\tname")}) {
    auto del = std::make_shared<XJmessage>("delname", ann, "");
    del->set("name", victim);
    EXPECT_TRUE(node->handleMessage(del).accepted);
  }
  settle();
  EXPECT_FALSE(node->destinations->getDestination("Bob"));
  EXPECT_TRUE(node->destinations->getDestination("Me"));
  EXPECT_FALSE(node->destinations->deletedNames->defined("bad\tname"));
}

// A host can play back a member's recorded bye: only a bye from the member's recorded address,
// and only the first time, marks it off-line. One from elsewhere is looked into (no connection
// can be made here, so nothing is found), and once taken it is taken before, wherever it comes
// from next. An honest peer's next bye is another one.
TEST_F(nodeTest, AByeFromElsewhereOrAgainMarksNobodyOffLine) {
  const messageOrigin ann{"linux", "5.0", "", "Ann"};
  auto byeOn = [&](double date, const QString& address) {
    addPeer("Ann", "127.0.0.2", true);
    auto bye = std::make_shared<XJmessage>("bye", ann, "", date);
    bye->arrivedFrom = address;
    EXPECT_TRUE(node->handleMessage(bye).accepted);
    settle();
    return !node->destinations->isAvailable("Ann");
  };
  // One from elsewhere, by itself, takes nobody off-line; nor does it hide his own bye of the
  // same second, which came from where he is.
  EXPECT_FALSE(byeOn(4.0e9, "127.0.0.9"));
  EXPECT_FALSE(byeOn(4.0e9, ""));
  EXPECT_TRUE(byeOn(4.0e9, "127.0.0.2"));
  // The same bye again changes nothing.
  EXPECT_FALSE(byeOn(4.0e9, "127.0.0.2"));
  EXPECT_FALSE(byeOn(4.0e9, "127.0.0.9"));
  EXPECT_TRUE(byeOn(4.0e9 + 0.25, "127.0.0.2"));
  EXPECT_EQ(node->destinations->getDestination("Ann")->TCPIPdest.ipAddr, "127.0.0.2");
}

// An endpoint that opens and never connects: its ping waits until it is aborted.
struct silentEndpoint : endpoint {
  explicit silentEndpoint(QString address) : address(std::move(address)) {}
  QByteArray Read(int32_t) override { return {}; }
  QByteArray ReadAll() override { return {}; }
  int64_t readInto(char*, int64_t) override { return 0; }
  void dowrite(const QByteArray&) override {}
  void flushOutput() override {}
  void open() override {}
  QString getPrintableAddress() override { return address; }
  int32_t getSpaceInOutputBuffer() override { return 65536; }
  int32_t getAvailableDataLength() override { return 0; }
  void closeConnection() override {}
  void setClient(endpointClient*) override {}
  QString getAddress() override { return address; }
  int32_t getMaxSendSize() override { return 65536; }
  void abortConnection() override {}
  QString address;
};

// The node's sends are real connections, kept in `made` with the address each goes to; their
// endpoints are the fixture's (none: a peer that cannot be reached, on a later turn) or, with
// `silent`, endpoints that never connect.
using madeSends = std::vector<std::pair<QString, std::shared_ptr<XJsendConn>>>;
void makeRealSends(XJnode& node, madeSends& made, bool silent = false) {
  node.makeSendConn = [&made](XJnode& n, const sendRequest& r) {
    auto conn = XJsendConn::make(*r.message, *r.address, r.platform, n, r.progress, r.senderClient);
    auto* to = dynamic_cast<TCPIPaddress*>(r.address.get());
    made.emplace_back(to ? to->address : QString(), conn);
    return conn;
  };
  if (silent)
    node.makeTCPendpoint = [](endpointClient*, const QString& address, int32_t) {
      return std::make_shared<silentEndpoint>(address);
    };
}

// Where the pings of `made` went and whose answer each asked for, as "address answerer".
QStringList pingsOf(const madeSends& made) {
  QStringList result;
  for (const auto& [address, conn] : made)
    if (conn->isPing) result << address + " " + conn->answerer;
  return result;
}

// A bye from elsewhere is a reason to ping its member where he is recorded, expecting him: when
// nobody answers there, he goes off-line, unless he is recorded elsewhere by then. A bye from
// his recorded address, one taken before, or one naming a member off-line already, unknown or
// ourselves, pings nobody.
TEST_F(nodeTest, AByeFromElsewhereTakesOffLineAMemberWhoDoesNotAnswerWhereHeIsRecorded) {
  madeSends made;
  makeRealSends(*node, made);
  const auto byeOf = [&](const QString& name, double date, const QString& address) {
    auto bye =
        std::make_shared<XJmessage>("bye", messageOrigin{"linux", "5.0", "", name}, "", date);
    bye->arrivedFrom = address;
    EXPECT_TRUE(node->handleMessage(bye).accepted);
    settle();
    QElapsedTimer waited;
    waited.start();
    while ((!node->sendQ.empty() || node->byeChecks->waiting() > 0) && waited.elapsed() < 5000)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  };
  addPeer("Ann", "127.0.0.2", true);
  addPeer("Bob", "127.0.0.3", true);
  addPeer("Away", "127.0.0.4", false);

  byeOf("Ann", 4.0e9, "127.0.0.9");
  EXPECT_EQ(pingsOf(made), QStringList{"127.0.0.2 Ann"});
  EXPECT_FALSE(node->destinations->isAvailable("Ann"));
  EXPECT_EQ(node->destinations->getDestination("Ann")->TCPIPdest.ipAddr, "127.0.0.2");

  // The same bye from elsewhere again is looked into again: it was never taken.
  made.clear();
  addPeer("Ann", "127.0.0.2", true);
  byeOf("Ann", 4.0e9, "127.0.0.9");
  EXPECT_EQ(pingsOf(made), QStringList{"127.0.0.2 Ann"});
  EXPECT_FALSE(node->destinations->isAvailable("Ann"));

  made.clear();
  addPeer("Ann", "127.0.0.2", true);
  byeOf("Bob", 4.0e9, "127.0.0.3");   // from where he is
  byeOf("Away", 4.0e9, "127.0.0.9");  // off-line already
  byeOf("Nobody", 4.0e9, "127.0.0.9");
  byeOf("Me", 4.0e9, "127.0.0.9");
  EXPECT_TRUE(made.empty()) << pingsOf(made).join('|').toStdString();
  EXPECT_TRUE(node->destinations->isAvailable("Ann"));
  EXPECT_FALSE(node->destinations->isAvailable("Bob"));
  EXPECT_TRUE(node->destinations->isAvailable("Me"));

  // He answers at a new address while his ping to the old one is still on its way.
  node->byeChecks->gap = std::chrono::milliseconds(0);
  node->byeFromElsewhere("Ann", "127.0.0.9");
  node->byeChecks->runDue();
  ASSERT_EQ(pingsOf(made), QStringList{"127.0.0.2 Ann"});
  addPeer("Ann", "127.0.0.7", true);
  settle();
  EXPECT_TRUE(node->sendQ.empty());
  EXPECT_TRUE(node->destinations->isAvailable("Ann"));
}

// Byes from elsewhere naming a whole office, again and again, each a new one: a few pings at a
// time, one member at most once, and the rest dropped once enough wait.
TEST_F(nodeTest, AFloodOfByesFromElsewhereCostsAFewPings) {
  madeSends made;
  makeRealSends(*node, made, true);
  constexpr int members = 200;
  for (int i = 0; i < members; ++i)
    addPeer(QStringLiteral("member %1").arg(i), QStringLiteral("10.0.2.%1").arg(i + 1), true);
  for (int round = 0; round < 10; ++round)
    for (int i = 0; i < members; ++i) {
      auto bye = std::make_shared<XJmessage>(
          "bye", messageOrigin{"linux", "5.0", "", QStringLiteral("member %1").arg(i)}, "",
          4.0e9 + round * members + i);
      bye->arrivedFrom = "10.0.9.9";
      node->handleMessage(bye);
    }
  QElapsedTimer waited;
  waited.start();
  while (waited.elapsed() < 1500) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  EXPECT_EQ(node->byeChecks->inFlight(), byeChecker::maxInFlight);
  EXPECT_LE(node->byeChecks->waiting(), byeChecker::maxWaiting);
  const QStringList pings = pingsOf(made);
  EXPECT_EQ(pings.size(), byeChecker::maxInFlight);
  EXPECT_EQ(QSet<QString>(pings.begin(), pings.end()).size(), pings.size());
  for (const QString& ping : pings) {
    const QString name = ping.section(' ', 1);
    const auto dest = node->destinations->getDestination(name);
    ASSERT_TRUE(dest) << ping.toStdString();
    EXPECT_EQ(ping.section(' ', 0, 0), dest->TCPIPdest.ipAddr);
    EXPECT_TRUE(dest->isAvailable());
  }
  node->close();
  EXPECT_TRUE(node->sendQ.empty());
}

// What may move a sender's entry: no bye, and no message its receiver client took before.
TEST_F(nodeTest, OnlyANewMessageRefreshesItsSender) {
  recordingReceiver receiver;
  node->registerReceiverClient(&receiver, "msg");
  receiver.takenBefore << "old";
  const messageOrigin ann{"linux", "5.0", "", "Ann"};
  auto make = [&](const QString& type, const QString& text = {}) {
    auto m = std::make_shared<XJmessage>(type, ann, "");
    if (!text.isEmpty()) m->set("text", text);
    return m;
  };
  EXPECT_TRUE(node->refreshesSender(make("msg", "new")));
  EXPECT_FALSE(node->refreshesSender(make("msg", "old")));
  EXPECT_TRUE(node->refreshesSender(make("ping")));
  EXPECT_FALSE(node->refreshesSender(make("bye")));
  EXPECT_TRUE(receiver.heard.isEmpty());  // asked, not handed over
}

TEST_F(nodeTest, FlagsNamesAndDeletions) {
  node->myFlagsSet("s");
  node->myFlagsSet("s");
  EXPECT_EQ(node->myFlags, "s");
  EXPECT_EQ(node->destinations->getDestination("Me")->flags, "s");
  node->myFlags = "sxs";
  node->myFlagsClear("s");
  EXPECT_EQ(node->myFlags, "x");
  EXPECT_EQ(node->destinations->getDestination("Me")->flags, "x");

  addPeer("Ann", "127.0.0.2", true);
  EXPECT_FALSE(node->doDeleteName("me", 0));
  EXPECT_TRUE(node->doDeleteName("Ann", 0));
  EXPECT_FALSE(node->destinations->getDestination("Ann"));

  addPeer("Bob", "127.0.0.3", true);
  node->doChangeName("Bob", "Robert", 0);
  EXPECT_EQ(node->myname, "Me");
  EXPECT_TRUE(node->destinations->getDestination("Robert"));
  node->doChangeName("Me", "Myself", 0);
  EXPECT_EQ(node->myname, "Myself");
  EXPECT_TRUE(node->destinations->getDestination("Myself"));
  EXPECT_FALSE(node->changingName);
  node->doChangeName("Myself", "bad/name", 0);
  EXPECT_EQ(node->myname, "Myself");
}

// Renamed, the node answers mail that names the name it left, and not its present one, under
// the name it left: the name its sender meant. It keeps the names it left in the identity store
// (in memory without one), so a node started again over the same store does the same.
TEST_F(nodeTest, MailForANameWeLeftLatelyIsAnsweredUnderThatNameAlsoAfterARestart) {
  const auto sealFor = [](XJnode& n, const char* type, const QString& to) {
    XJmessage m(type, n.origin(), to);
    return n.sealName(&m);
  };
  struct testCase {
    const char* type;
    const char* to;
    const char* seal;
  } cases[] = {
      {"msg", "Me", "Me"},          // the name the sender meant
      {"msg", "Ann;me", "Me"},      // as we spell it
      {"msg", "Myself", "Myself"},  // the present name
      {"msg", "Me;Myself", "Myself"},
      {"msg", "Ann", "Myself"},  // mail for someone else: our own name, which is not Ann's
      {"msg", "", "Myself"},
      {"ping", "", "Myself"},  // a ping names nobody: our present name, as its hello says
  };
  const auto check = [&](XJnode& n) {
    for (const testCase& c : cases) {
      SCOPED_TRACE(QString("%1 to \"%2\"").arg(c.type, c.to).toStdString());
      EXPECT_EQ(sealFor(n, c.type, c.to), c.seal);
    }
    EXPECT_EQ(n.sealName(nullptr), "Myself");
  };
  EXPECT_EQ(sealFor(*node, "msg", "Me"), "Me");
  node->doChangeName("Bob", "Robert", 0);  // another's rename leaves our names alone
  EXPECT_EQ(sealFor(*node, "msg", "Bob"), "Me");

  {
    SCOPED_TRACE("without an identity store");
    node->doChangeName("Me", "Myself", 0);
    check(*node);
  }

  node->doChangeName("Myself", "Me", 0);
  QTemporaryDir data;
  auto identity = std::make_unique<preferences>(data.path(), nullptr, "identity", "prefs", "");
  identity->set("name", "Me");
  node->identity = identity.get();
  node->doChangeName("Me", "Myself", 0);
  EXPECT_EQ(identity->get("name").toString(), "Myself");
  {
    SCOPED_TRACE("with an identity store");
    check(*node);
  }
  identity.reset();
  {
    SCOPED_TRACE("started again over the same identity store");
    preferences again(data.path(), nullptr, "identity", "prefs", "");
    XJnode later;
    later.myname = again.get("name").toString();
    later.identity = &again;
    check(later);
  }
}

// Mail is ours under our name now, or under a name we left lately while no other member holds
// it: a new member who took the name gets its mail, not us. A server handed mail to pass on
// answers under the name the writer handed it to, which "forward" gives, whatever "to" says.
TEST_F(nodeTest, MailIsOursOnlyUnderANameOfOursThatNoOtherMemberHolds) {
  node->localInterface = [] { return destinationStuff::localAddress{"10.0.0.7", "255.0.0.0"}; };
  node->doChangeName("Me", "Bea", 0);
  node->doChangeName("Bea", "Eve", 0);
  struct testCase {
    const char* to;
    const char* forward;  // none when empty
    const char* meant;    // addressedAs: empty when not ours
  };
  const auto check = [&](const std::vector<testCase>& cases) {
    for (const testCase& c : cases) {
      SCOPED_TRACE(QString("to \"%1\" forward \"%2\"").arg(c.to, c.forward).toStdString());
      XJmessage m("msg", messageOrigin{"linux", "5.0", "", "Sam"}, c.to);
      if (*c.forward) m.set("forward", c.forward);
      EXPECT_EQ(node->addressedAs(m), c.meant);
      EXPECT_EQ(node->sealName(&m), *c.meant ? QString(c.meant) : QString("Eve"));
    }
  };
  check({
      {"Eve", "", "Eve"},
      {"eve;Ann", "", "Eve"},
      {"Me", "", "Me"},  // a writer that has not heard of our renames
      {"Bea;Ann", "", "Bea"},
      {"Ann", "", ""},  // someone else's mail
      {"", "", ""},
      // Handed to us to pass on: under the name in "forward".
      {"xavier", "Eve:xavier", "Eve"},
      {"Eve;xavier", "Eve:xavier", "Eve"},
      {"Me;xavier", "Eve:xavier", "Eve"},
      {"Bea;xavier", "Eve:xavier", "Eve"},
      {"xavier", "Me:xavier", "Me"},
      {"xavier", "Other:xavier", ""},
      {"Bea;xavier", "Other:xavier", "Bea"},  // our own copy beside another server's
  });

  // A new member took "Me", and a list of users that has not heard of our rename still records
  // "Bea" at our own address: "Me" is his now, "Bea" still ours.
  addPeer("Me", "10.0.0.9", true);
  addPeer("Bea", "10.0.0.7", true);
  check({
      {"Me", "", ""},
      {"xavier", "Me:xavier", ""},
      {"Me;Bea", "", "Bea"},
      {"Eve;Me", "", "Eve"},
  });
  // A member known by name alone, through a server's list of users, holds it all the same.
  node->destinations->getDestination("Bea")->TCPIPdest.ipAddr.clear();
  check({{"Me;Bea", "", ""}, {"xavier", "Bea:xavier", ""}});
}

// What a peer's lists cost does not grow with how often it repeats a name: for a whole arrival,
// its seal included, the machine's address is read at most once, however many keys of "forward"
// name a name we left that another member holds now. The lists are read again only once they
// change, or we are renamed.
TEST_F(nodeTest, AnArrivalsListsAreReadOnceWhateverTheyRepeat) {
  recordingReceiver receiver;
  node->registerReceiverClient(&receiver, "msg");
  int reads = 0;
  node->localInterface = [&reads] {
    ++reads;
    return destinationStuff::localAddress{"10.0.1.5", "255.255.255.0"};
  };
  node->doChangeName("Me", "Eve", 0);
  addPeer("Me", "10.0.1.9", true);  // a new member holds the name we left
  const messageOrigin sam{"linux", "5.0", "", "Sam"};
  auto m = std::make_shared<XJmessage>("msg", sam, "ann");
  QString forward;
  for (int i = 0; i < 1000; ++i) forward += QString("Me;x%1:xavier/").arg(i);
  m->set("forward", forward + "Eve:ann/Me:bob");
  EXPECT_EQ(node->sealName(m.get()), "Eve");
  EXPECT_TRUE(node->handleMessage(m).accepted);
  EXPECT_EQ(node->addressingOf(*m).handedTo, "Eve");
  EXPECT_LE(reads, 1);

  auto later = std::make_shared<XJmessage>("msg", sam, "ann");
  EXPECT_EQ(node->addressedAs(*later), "");
  later->set("TO", "ann;eve");
  EXPECT_EQ(node->addressedAs(*later), "Eve");
  later->set("to", "Zed");
  EXPECT_EQ(node->addressedAs(*later), "");
  node->doChangeName("Eve", "Zed", 0);
  EXPECT_EQ(node->addressedAs(*later), "Zed");
}

// A message names at most as many users as the largest office holds, in "to" and in "forward"
// alike: one to every member is taken, one naming more is refused before its lists are read.
TEST_F(nodeTest, AMessageNamingMoreUsersThanAnOfficeHoldsIsRefused) {
  recordingReceiver receiver;
  node->registerReceiverClient(&receiver, "msg");
  const messageOrigin sam{"linux", "5.0", "", "Sam"};
  const auto names = [](qsizetype n) { return QString("ann;").repeated(n - 1) + "Me"; };
  const qsizetype most = XJnode::maxNamesInMessage;
  const QString tooMany = QString::fromLatin1(XJnode::tooManyNames);
  struct testCase {
    const char* what;
    QString to, forward;  // no "forward" when empty
    bool taken;
  } cases[] = {
      {"to every member", names(most), "", true},
      {"to one more", names(most + 1), "", false},
      {"handed on to every member", "ann", "Me:" + names(most), true},
      {"handed on to one more", "ann", "Me:" + names(most + 1), false},
      {"handed on to every member through servers", "ann",
       QString("Alpha:ann/").repeated(most - 1) + "Me:ann", true},
      {"more servers than that", "ann", QString("Alpha:ann/").repeated(most) + "Me:ann", false},
  };
  for (const testCase& c : cases) {
    SCOPED_TRACE(c.what);
    auto m = std::make_shared<XJmessage>("msg", sam, c.to);
    if (!c.forward.isEmpty()) m->set("forward", c.forward);
    const receiveReply reply = node->handleMessage(m);
    EXPECT_EQ(reply.accepted, c.taken);
    EXPECT_EQ(reply.text, c.taken ? "fine" : tooMany);
  }
  EXPECT_EQ(receiver.heard.size(), 3);
}

TEST_F(nodeTest, IsAddressInMySubnetComparesWholeOctets) {
  struct row {
    QString mask, address;
    bool inside;
  };
  const std::vector<row> table = {
      {"255.255.255.0", "10.0.1.200", true},  {"255.255.255.0", "10.0.10.5", false},
      {"255.255.0.0", "10.0.77.1", true},     {"255.0.0.0", "10.9.9.9", true},
      {"255.0.0.0", "11.0.1.5", false},       {"255.255.254.0", "10.0.1.9", true},
      {"255.255.240.0", "10.0.99.1", true},   {"255.255.255.0", "garbage", false},
      {"255.255.255.255", "10.0.1.5", false},  // no "0": no whole octet to compare
  };
  for (const auto& r : table) {
    node->localInterface = [&] { return destinationStuff::localAddress{"10.0.1.5", r.mask}; };
    EXPECT_EQ(node->isAddressInMySubnet(r.address), r.inside)
        << r.mask.toStdString() << " " << r.address.toStdString();
  }
}

TEST_F(nodeTest, GoodByeAndDeleteNameGoToAvailablePeersButUs) {
  node->realSendToSelf = true;
  addPeer("Near", "10.0.1.200", true);
  addPeer("Far", "10.0.10.5", true);
  addPeer("Gone", "10.0.10.6", false);
  node->port = 3484;

  node->sendGoodBye(false);
  EXPECT_EQ(sent, (QStringList{"10.0.1.200:3484 any bye", "10.0.10.5:3484 any bye"}));
  // The destinations' addresses open through the endpoint maker the node was given.
  for (const auto& address : addresses) address->makeEndpoint(nullptr, 1024, 64000);
  EXPECT_EQ(opened, (QStringList{"10.0.1.200:3484", "10.0.10.5:3484"}));
  sent.clear();
  // The interfaces are read once for the whole list (a quit in a large office read them once
  // for each peer).
  int reads = 0;
  node->localInterface = [&reads] {
    ++reads;
    return destinationStuff::localAddress{"10.0.1.5", "255.255.255.0"};
  };
  addPeer("Near2", "10.0.1.201", true);
  node->sendGoodBye(true);
  EXPECT_EQ(sent, QStringList{"10.0.10.5:3484 any bye"});
  EXPECT_EQ(reads, 1);
  sent.clear();
  messages.clear();
  node->sendDeleteName("Old");
  EXPECT_EQ(sent.size(), 3);
  ASSERT_FALSE(messages.empty());
  EXPECT_EQ(messages[0]->get("name").toString(), "Old");
  EXPECT_FALSE(messages[0]->defined("id"));
  // Every connection of one send shares the message.
  EXPECT_EQ(messages[0], messages[1]);
}

TEST_F(nodeTest, SendPingTargetsTheAddressOnOurPort) {
  node->port = 4000;
  QString label = "stale";
  node->sendPing("127.0.0.9", 17, label);
  EXPECT_EQ(sent, QStringList{"127.0.0.9:4000 any ping"});
  ASSERT_EQ(addresses.size(), 1u);
  addresses[0]->makeEndpoint(nullptr, 2048, 2048);  // through the node's endpoint maker
  EXPECT_EQ(opened, QStringList{"127.0.0.9:4000"});
  EXPECT_TRUE(label.isEmpty());  // the fake made no connection
  EXPECT_EQ(node->batchCount(17), 0);
}

// A server heard from that has not answered a ping of ours is pinged; one that has is not.
// Enciphered, a hello from a new address of a member that answered where it is keeps it there
// and pings the new address; without the key, or for a member that never answered, it moves.
TEST_F(nodeTest, UnprovenServersAndNewAddressesOfProvenMembersArePinged) {
  node->port = 4000;
  node->destinations->addTCPIP("Srv", "10.0.1.7", true, "linux", "5.0", "s", true);
  node->destinations->addTCPIP("Old", "10.0.1.6", true, "linux", "5.0", "s", true);
  node->destinations->markPingAnswered("Old", "10.0.1.6");
  addPeer("Cli", "10.0.1.8", true);
  settle();
  EXPECT_EQ(sent, QStringList{"10.0.1.7:4000 any ping"});

  sent.clear();
  addPeer("Bob", "10.0.1.9", true);
  node->destinations->markPingAnswered("Bob", "10.0.1.9");
  EXPECT_FALSE(node->keepsProvenAddress("Bob", "10.0.1.66"));
  node->crypter = std::make_shared<XJencryptionStandard>("shared secret");
  EXPECT_FALSE(node->keepsProvenAddress("Bob", "10.0.1.9"));
  EXPECT_FALSE(node->keepsProvenAddress("Cli", "10.0.1.66"));
  EXPECT_FALSE(node->keepsProvenAddress("Nobody", "10.0.1.66"));
  EXPECT_TRUE(node->keepsProvenAddress("Bob", "10.0.1.66"));
  settle();
  EXPECT_EQ(sent, QStringList{"10.0.1.66:4000 any ping"});
  EXPECT_EQ(node->destinations->getDestination("Bob")->TCPIPdest.ipAddr, "10.0.1.9");
}

TEST_F(nodeTest, GetCrypterAdoptsThePeersCipherOnlyAfterAGoodCheck) {
  XJencryptionStandard right("shared secret"), wrong("other secret");
  std::shared_ptr<XJencryption> cipher;
  QString error;
  const QByteArray bad = *cipherFraming::opener(wrong);
  EXPECT_GT(node->getCrypter(bad, cipher, error), 0);
  EXPECT_FALSE(cipher);
  EXPECT_FALSE(error.isEmpty());
  EXPECT_FALSE(node->crypter);

  error.clear();
  const QByteArray good = *cipherFraming::opener(right);
  EXPECT_EQ(node->getCrypter(good, cipher, error), good.size());
  EXPECT_TRUE(cipher);
  EXPECT_EQ(node->crypter, cipher);
}

}  // namespace
}  // namespace quillet
