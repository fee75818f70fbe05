// Two real nodes with their servers on distinct loopback addresses, joined by the real send and
// receive connections that the networking initialisation installs.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <functional>

#include "core/list.h"
#include "core/listUtilities.h"
#include "core/testApplication.h"
#include "core/testLog.h"
#include "directory/XJdestination.h"
#include "directory/XJdestinationList.h"
#include "messages/XJattacher.h"
#include "messages/XJmessage.h"
#include "transport/TQXlistener.h"
#include "transport/UDPnotifier.h"
#include "transport/XJencryptionStandard.h"
#include "transport/XJnode.h"
#include "transport/XJnodeClient.h"
#include "transport/XJnodeParameters.h"
#include "transport/XJreceiveConn.h"
#include "transport/XJreceiverClient.h"
#include "transport/XJsendConn.h"
#include "transport/XJsenderClient.h"
#include "transport/XJserver.h"
#include "transport/XJstuff.h"
#include "transport/helloPacket.h"
#include "transport/nodeFolderSupport.h"

namespace quillet {
namespace {

// Runs the event loop until `done` holds or the time is up.
template <class Condition>
bool spinUntil(Condition done, int ms = kOutcomeWaitMs) {
  QDeadlineTimer deadline(ms);
  while (!done() && !deadline.hasExpired())
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  return done();
}

struct passPhraseClient : XJnodeClient {
  std::shared_ptr<XJencryption> XJnodeClientMakeCrypter(const QString& type,
                                                        QString& error) override {
    if (type == "std") return std::make_shared<XJencryptionStandard>(passPhrase);
    error = "unknown encryption type";
    return nullptr;
  }
  QString passPhrase = "shared secret";
};

struct inbox : XJreceiverClient {
  receiveReply XJreceiverClientReceiveMessage(std::shared_ptr<XJmessage> m, const QString&,
                                              bool) override {
    got.push_back(m);
    if (handling) handling(*m);
    return receiveReply::taken();
  }
  std::vector<std::shared_ptr<XJmessage>> got;
  std::function<void(XJmessage&)> handling;  // what taking a message does besides
};

// Outcomes as "msgID dest: error".
struct outcomes : XJsenderClient {
  void XJsenderClientFinished(XJsendConn*, const QString& id, const QString& dest,
                              const QString& error) override {
    finished << id + " " + dest + ": " + error;
  }
  void XJsenderClientStarting(XJsendConn*, const QString&, const QString&) override {}
  QStringList finished;
};

// A free TCP port on the test addresses, so that every server listens on the node's port.
int32_t freePort() {
  for (int tries = 0; tries < 20; ++tries) {
    QTcpServer a;
    if (!a.listen(QHostAddress("127.0.0.2"), 0)) continue;
    QTcpServer b, c, d;
    if (b.listen(QHostAddress("127.0.0.3"), a.serverPort()) &&
        c.listen(QHostAddress("127.0.0.4"), a.serverPort()) &&
        d.listen(QHostAddress("127.0.0.1"), a.serverPort()))
      return a.serverPort();
  }
  return 0;
}

struct peer {
  peer(const QString& name, const QString& ip, int32_t port) {
    node = std::make_unique<XJnode>(nodeParametersIn(name, dir.path(), port), &client);
    node->registerReceiverClient(&received, "msg");
    server = std::make_unique<XJserver>(port, *node, false, false, serverAddresses::loopback(ip));
    server->startIPlistener();
  }
  ~peer() {
    server->stopListening();
    node->close();
  }
  void encipher(const QString& passPhrase) {
    client.passPhrase = passPhrase;
    node->crypter = std::make_shared<XJencryptionStandard>(passPhrase);
    node->requireEncryption = true;
  }
  QStringList attachments() const {
    return QDir(node->attachmentsFolder).entryList(QDir::NoDotAndDotDot | QDir::AllEntries);
  }
  QTemporaryDir dir;
  passPhraseClient client;
  inbox received;
  outcomes sent;
  std::unique_ptr<XJnode> node;
  std::unique_ptr<XJserver> server;
};

list names(const QString& text) { return listUtilities::splitList(text, ";"); }

class endToEndTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testApplication();
    XJstuff::XJNinitializeNetworking(&log.log);
    port = freePort();
    ASSERT_GT(port, 0);
    ann = std::make_unique<peer>("Ann", "127.0.0.2", port);
    bee = std::make_unique<peer>("Bee", "127.0.0.3", port);
    ASSERT_TRUE(spinUntil([&] { return ann->server->listenerIP && bee->server->listenerIP; }));
  }
  void TearDown() override {
    bee.reset();
    ann.reset();
    XJstuff::XJNinitializeNetworking(nullptr);
  }
  // A file of Ann's holding `content`; its path.
  QString annFile(const QString& name, const QByteArray& content) {
    QFile file(ann->dir.filePath(name));
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size()) return {};
    return file.fileName();
  }
  // Runs `check` in a plain office, then in an enciphered one.
  void plainThenEnciphered(const std::function<void()>& check) {
    for (bool enciphered : {false, true}) {
      SCOPED_TRACE(enciphered ? "enciphered" : "plain");
      if (enciphered) {
        ann->encipher("shared secret");
        bee->encipher("shared secret");
      }
      check();
    }
  }
  // Ann pings Bee and waits until Bee is available in her list.
  bool annKnowsBee() {
    QString label;
    ann->node->sendPing("127.0.0.3", 0, label);
    return spinUntil([&] { return ann->node->destinations->isAvailable("Bee"); });
  }
  // Ann sends `text` (and `attacher`'s items) to Bee; the outcome's error text, or "(none)".
  QString annSends(const QString& text, XJattacher* attacher = nullptr) {
    auto m = ann->node->makeIDMessage("", names("Bee"), text, attacher);
    const auto before = ann->sent.finished.size();
    ann->node->sendMessage(m, names("Bee"), nullptr, &ann->sent);
    if (!spinUntil([&] { return ann->sent.finished.size() > before; })) return "(none)";
    return ann->sent.finished.last().section(": ", 1);
  }

  testLog log{6};
  int32_t port = 0;
  std::unique_ptr<peer> ann;
  std::unique_ptr<peer> bee;
};

TEST_F(endToEndTest, APingBringsBackTheHelloPacketOfThePeer) {
  ASSERT_TRUE(annKnowsBee());
  auto bee_ = ann->node->destinations->getDestination("Bee");
  ASSERT_TRUE(bee_);
  EXPECT_EQ(bee_->TCPIPdest.ipAddr, "127.0.0.3");
  EXPECT_FALSE(bee_->platform.isEmpty());
  // The exchange is over on both sides: the queues are empty again.
  EXPECT_TRUE(spinUntil([&] { return ann->node->batchCount(0) == 0; }));
  EXPECT_TRUE(spinUntil([&] { return bee->server->receiveQ.empty(); }));
}

TEST_F(endToEndTest, MessagesArriveWithAndWithoutAttachmentPlainAndEnciphered) {
  const QString report = annFile("report.txt", QByteArray("quarterly figures\n").repeated(5000));
  ASSERT_FALSE(report.isEmpty());
  plainThenEnciphered([&] {
    ASSERT_TRUE(annKnowsBee());
    const auto before = bee->received.got.size();
    EXPECT_EQ(annSends("just words"), "");
    ASSERT_EQ(bee->received.got.size(), before + 1);
    EXPECT_EQ(bee->received.got.back()->get("text").toString(), "just words");
    EXPECT_EQ(bee->received.got.back()->get("from").toString(), "Ann");

    const auto kept = bee->attachments().size();
    XJattacher attacher;
    ASSERT_TRUE(attacher.add(report));
    EXPECT_EQ(annSends("see attached", &attacher), "");
    ASSERT_EQ(bee->received.got.size(), before + 2);
    EXPECT_EQ(bee->received.got.back()->get("attachmentNames").toString(), "report.txt");
    EXPECT_EQ(bee->attachments().size(), kept + 1);
  });
}

TEST_F(endToEndTest, AWrongPassPhraseIsRefusedAndNothingDelivered) {
  ASSERT_TRUE(annKnowsBee());
  ann->encipher("shared secret");
  bee->encipher("another secret");
  const QString error = annSends("secret words");
  EXPECT_NE(error, "");
  EXPECT_NE(error, "(none)");
  EXPECT_TRUE(bee->received.got.empty());
  // A plain sender is refused too while Bee requires the cipher.
  ann->node->crypter.reset();
  ann->node->requireEncryption = false;
  EXPECT_NE(annSends("plain words"), "");
  EXPECT_TRUE(bee->received.got.empty());
}

TEST_F(endToEndTest, TheSendQueueCountsAndAbortsRealConnections) {
  ASSERT_TRUE(annKnowsBee());
  // Stop Bee listening so that the connections stay queued while they try.
  bee->server->stopIPlistener();
  QString first, second, third;
  ann->node->sendPing("127.0.0.3", 7, first);
  ann->node->sendPing("127.0.0.3", 7, second);
  ann->node->sendPing("127.0.0.3", 8, third);
  auto m = ann->node->makeIDMessage("m-1", names("Bee"), "waits", nullptr);
  ann->node->sendMessage(m, names("Bee"), nullptr, &ann->sent);
  EXPECT_FALSE(first.isEmpty());
  EXPECT_EQ(ann->node->batchCount(7), 2);
  EXPECT_EQ(ann->node->batchCount(8), 1);
  ASSERT_TRUE(ann->node->isMessageInSendQueue("m-1"));

  ann->node->clearSendQueue(7);
  EXPECT_EQ(ann->node->batchCount(7), 0);
  EXPECT_EQ(ann->node->batchCount(8), 1);
  ann->node->abortMessageSend("m-1");
  EXPECT_FALSE(ann->node->isMessageInSendQueue("m-1"));
  ASSERT_TRUE(spinUntil([&] { return !ann->sent.finished.isEmpty(); }));
  EXPECT_TRUE(ann->sent.finished.last().startsWith("m-1 Bee: "));
  EXPECT_NE(ann->sent.finished.last(), "m-1 Bee: ");
  ann->node->clearSendQueue(0);
  EXPECT_EQ(ann->node->batchCount(8), 0);
  EXPECT_TRUE(bee->received.got.empty());
}

TEST_F(endToEndTest, APeerWhoseAnswerIsTurnedAwayIsListedOnceItIsLetIn) {
  // Bee says hello; Ann hears it and answers with a ping, which Bee first refuses (not
  // listening) or turns away (every connection it allows from Ann's address is taken). Bee
  // learns of Ann only from that ping.
  const QByteArray hello = "hello\r\n" + bee->node->helloPacketText();
  for (bool listening : {false, true}) {
    SCOPED_TRACE(listening ? "at its limit" : "not listening");
    // A new notifier, which has answered nobody yet.
    ann->server->stopUDPnotifier();
    ann->server->startUDPnotifier();
    ASSERT_TRUE(ann->server->notifier);
    std::vector<std::unique_ptr<QTcpSocket>> others;
    if (listening) {
      // Ann's connections come from 127.0.0.1, as every loopback one without a chosen source;
      // the ones of the case before have ended first.
      ASSERT_TRUE(spinUntil([&] { return bee->server->receiveQ.empty(); }));
      for (int i = 0; i < TQXlistener::MaximumFromOneAddress; ++i) {
        others.push_back(std::make_unique<QTcpSocket>());
        others.back()->bind(QHostAddress("127.0.0.1"));
        others.back()->connectToHost(QHostAddress("127.0.0.3"), static_cast<quint16>(port));
      }
      ASSERT_TRUE(spinUntil([&] { return bee->server->receiveQ.size() == others.size(); }));
    } else {
      bee->server->stopIPlistener();
    }
    ann->node->destinations->delete_("Bee", 0, false);
    bee->node->destinations->delete_("Ann", 0, false);
    ann->server->notifier->handleData(hello, "127.0.0.3");
    ASSERT_TRUE(ann->node->destinations->isAvailable("Bee"));  // from the hello itself
    spinUntil([] { return false; }, 1500);
    EXPECT_FALSE(bee->node->destinations->getDestination("Ann"));
    if (listening)
      others.clear();
    else
      bee->server->startIPlistener();
    EXPECT_TRUE(spinUntil([&] { return bee->node->destinations->isAvailable("Ann"); }));
  }
}

// A host without the pass phrase says hello as Cee and hands every connection on to Bee: what
// answers there is Bee, under the office's key but under Bee's name, which proves nothing of Cee.
TEST_F(endToEndTest, AnExchangeHandedOnToAnotherMemberIsNotTakenForTheOneMeant) {
  ann->encipher("shared secret");
  bee->encipher("shared secret");
  ann->node->ownHelloSent();
  const auto helloFrom = [&](const QString& name) {
    // A new notifier each time, which has answered nobody yet.
    ann->server->stopUDPnotifier();
    ann->server->startUDPnotifier();
    ann->server->notifier->handleData(
        "hello\r\n" + helloPacket::build(name, "linux", "5.0", "").packet, "127.0.0.3");
  };
  // Nobody listens there at first: the ping that answers the hello is tried again.
  bee->server->stopIPlistener();
  helloFrom("Cee");
  ASSERT_TRUE(ann->node->destinations->isAvailable("Cee"));  // the hello itself says so
  ASSERT_TRUE(spinUntil(
      [&] { return ann->node->pingRetries->isFollowed("127.0.0.3") && ann->node->sendQ.empty(); }));
  bee->server->startIPlistener();
  // A retry reaches Bee, who takes it and seals its answer.
  ASSERT_TRUE(spinUntil([&] { return bee->node->destinations->isAvailable("Ann"); }));
  ASSERT_TRUE(spinUntil([&] { return ann->node->sendQ.empty(); }));
  EXPECT_FALSE(ann->node->destinations->getDestination("Bee"));
  EXPECT_FALSE(ann->node->destinations->getDestination("Cee")->answeredPing);

  // Mail for Cee and Bee: Cee's copy goes there, and Bee takes it as its own, but Cee never
  // had it.
  auto m = ann->node->makeIDMessage("", names("Cee;Bee"), "for Cee and Bee", nullptr);
  ann->node->sendMessage(m, names("Cee"), nullptr, &ann->sent);
  ASSERT_TRUE(spinUntil([&] { return !ann->sent.finished.isEmpty(); }));
  EXPECT_EQ(ann->sent.finished.last().section(": ", 1), XJsendConn::sealedByAnother);
  EXPECT_EQ(bee->received.got.size(), 1u);
  EXPECT_FALSE(ann->node->destinations->isAvailable("Cee"));

  // Bee's own hello is answered by Bee's seal: Bee is proven there, and its mail delivered.
  helloFrom("Bee");
  EXPECT_TRUE(spinUntil([&] {
    auto known = ann->node->destinations->getDestination("Bee");
    return known && known->answeredPing;
  }));
  EXPECT_EQ(annSends("for Bee"), "");
  EXPECT_EQ(bee->received.got.size(), 2u);
}

// A machine set up again under another name at the same address (an office hands addresses on
// and reinstalls machines): mail for the user who sat there is refused, plain or enciphered, and
// leaves nothing behind. Its writer takes him off-line there, and keeps the mail for him.
TEST_F(endToEndTest, AMachineSetUpAgainUnderAnotherNameRefusesTheMailOfTheUserWhoSatThere) {
  const QString notes = annFile("notes.txt", QByteArray("minutes\n").repeated(2000));
  ASSERT_FALSE(notes.isEmpty());
  plainThenEnciphered([&] {
    ann->node->destinations->addTCPIP("Cee", "127.0.0.3", true, "linux", "5.0", "", true);
    XJattacher attacher;
    ASSERT_TRUE(attacher.add(notes));
    auto m = ann->node->makeIDMessage("", names("Cee"), "for Cee", &attacher);
    const auto before = ann->sent.finished.size();
    ann->node->sendMessage(m, names("Cee"), nullptr, &ann->sent);
    ASSERT_TRUE(spinUntil([&] { return ann->sent.finished.size() > before; }));
    EXPECT_EQ(ann->sent.finished.last().section(": ", -1), XJnode::notAddressedHere);
    EXPECT_TRUE(bee->received.got.empty());
    EXPECT_TRUE(spinUntil([&] { return bee->attachments().isEmpty(); }));
    EXPECT_FALSE(ann->node->destinations->isAvailable("Cee"));
    // Bee's own mail is still Bee's.
    ASSERT_TRUE(annKnowsBee());
    EXPECT_EQ(annSends("for Bee"), "");
    EXPECT_EQ(bee->received.got.size(), 1u);
    bee->received.got.clear();
  });
}

// A user renamed lately answers for the name the sender meant: mail whose handling renamed it
// (as an administrator's rename does), and mail from a sender that has not heard of the rename.
// Mail meant for another member is still not taken for that member's, though it names the old
// name too; a ping names nobody and is answered under the present name, which its hello gives.
TEST_F(endToEndTest, AUserRenamedLatelyStillAnswersForTheNameTheSenderMeant) {
  ann->encipher("shared secret");
  bee->encipher("shared secret");
  ASSERT_TRUE(annKnowsBee());
  bee->received.handling = [&](XJmessage& m) {
    if (m.get("text").toString() == "you are Bea now") bee->node->doChangeName("Bee", "Bea", 0);
  };
  EXPECT_EQ(annSends("you are Bea now"), "");
  EXPECT_EQ(bee->node->myname, "Bea");
  EXPECT_EQ(annSends("for Bee, who is Bea now"), "");
  EXPECT_EQ(bee->received.got.size(), 2u);
  EXPECT_TRUE(ann->node->destinations->isAvailable("Bee"));

  ann->node->destinations->addTCPIP("Cee", "127.0.0.3", true, "linux", "5.0", "", true);
  auto m = ann->node->makeIDMessage("", names("Bee;Cee"), "for Cee", nullptr);
  ann->node->sendMessage(m, names("Cee"), nullptr, &ann->sent);
  ASSERT_TRUE(spinUntil([&] { return ann->sent.finished.size() == 3; }));
  EXPECT_EQ(ann->sent.finished.last().section(": ", 1), XJsendConn::sealedByAnother);
  EXPECT_EQ(bee->received.got.size(), 3u);
  EXPECT_FALSE(ann->node->destinations->isAvailable("Cee"));

  QString label;
  ann->node->sendPing("127.0.0.3", 0, label, "Bee");
  ASSERT_FALSE(label.isEmpty());
  ASSERT_TRUE(spinUntil([&] { return ann->node->sendQ.empty(); }));
  EXPECT_FALSE(ann->node->destinations->getDestination("Bea"));
  ann->node->sendPing("127.0.0.3", 0, label, "Bea");
  EXPECT_TRUE(spinUntil([&] {
    auto known = ann->node->destinations->getDestination("Bea");
    return known && known->answeredPing;
  }));
}

// A peer that calls itself a server and is first heard by its own ping (it started first and
// answered our hello) is pinged back at once, so that we take it as our server. The server
// listens where its connections come from on this machine.
TEST_F(endToEndTest, AServerHeardByItsPingIsProvenByOursAtOnce) {
  peer srv("Srv", "127.0.0.1", port);
  srv.encipher("shared secret");
  bee->encipher("shared secret");
  srv.node->myFlagsSet("s");
  ASSERT_TRUE(spinUntil([&] { return srv.server->listenerIP != nullptr; }));
  QString label;
  srv.node->sendPing("127.0.0.3", 0, label);
  EXPECT_TRUE(spinUntil([&] {
    auto known = bee->node->destinations->getDestination("Srv");
    return known && known->isProvenServer();
  }));
}

// Enciphered, a member that answered our ping stays where it answered when a hello naming it
// comes from elsewhere, and its mail goes there; once the member itself answers at a new
// address, it is followed there.
TEST_F(endToEndTest, AHelloMovesAProvenMemberOnlyOnceTheNewAddressAnswers) {
  ann->encipher("shared secret");
  bee->encipher("shared secret");
  ASSERT_TRUE(annKnowsBee());
  ASSERT_TRUE(ann->node->destinations->getDestination("Bee")->answeredPing);
  ann->server->startUDPnotifier();
  const auto beeSaysHelloFrom = [&](const QString& address) {
    ann->server->notifier->handleData(
        "hello\r\n" + helloPacket::build("Bee", "linux", "5.0", "").packet, address);
  };

  beeSaysHelloFrom("127.0.0.5");  // nobody there answers
  ASSERT_TRUE(spinUntil(
      [&] { return ann->node->provers->waiting() == 0 && ann->node->provers->inFlight() == 0; }));
  EXPECT_EQ(ann->node->destinations->getDestination("Bee")->TCPIPdest.ipAddr, "127.0.0.3");
  EXPECT_EQ(annSends("still for Bee"), "");
  EXPECT_EQ(bee->received.got.size(), 1u);

  peer moved("Bee", "127.0.0.4", port);
  moved.encipher("shared secret");
  ASSERT_TRUE(spinUntil([&] { return moved.server->listenerIP != nullptr; }));
  beeSaysHelloFrom("127.0.0.4");
  EXPECT_TRUE(spinUntil([&] {
    auto known = ann->node->destinations->getDestination("Bee");
    return known->TCPIPdest.ipAddr == "127.0.0.4" && known->answeredPing;
  }));
  EXPECT_EQ(annSends("for Bee where it went"), "");
  EXPECT_EQ(moved.received.got.size(), 1u);
}

// A bye that comes from elsewhere than where its member is recorded takes him off-line only
// when he does not answer there himself: Bee pings that address, expecting Ann. Ann's own
// connections come from 127.0.0.1, never where Bee records her, and her UDP bye here from
// 127.0.0.5: a member who moved and then quit, or anyone naming her. Bee records her where she
// is, where nobody listens, or where another member listens.
TEST_F(endToEndTest, AByeFromElsewhereTakesOffLineOnlyAMemberWhoDoesNotAnswerWhereHeIsRecorded) {
  peer cee("Cee", "127.0.0.4", port);
  ASSERT_TRUE(spinUntil([&] { return cee.server->listenerIP != nullptr; }));
  bee->server->startUDPnotifier();
  ASSERT_TRUE(bee->server->notifier);
  const auto logged = [&](const QString& text) { return log.lines().filter(text).size(); };
  qint64 lastBye = 0;
  struct Case {
    const char* recorded;
    const char* there;
    bool staysOnLine;
  };
  const Case cases[] = {
      {"127.0.0.2", "Ann herself", true},
      {"127.0.0.6", "nobody", false},
      {"127.0.0.4", "another member", false},
  };
  for (bool enciphered : {false, true}) {
    if (enciphered)
      for (peer* p : {ann.get(), bee.get(), &cee}) p->encipher("shared secret");
    for (bool udp : {false, true})
      for (const Case& c : cases) {
        SCOPED_TRACE(QString("%1, %2 bye, %3 at the recorded address")
                         .arg(enciphered ? "enciphered" : "plain", udp ? "UDP" : "TCP", c.there)
                         .toStdString());
        // Ann's byes go to Bee's address: Bee answers her ping there, and has heard it.
        QString label;
        ann->node->sendPing("127.0.0.3", 0, label);
        ASSERT_TRUE(spinUntil([&] { return ann->node->sendQ.empty(); }));
        ASSERT_EQ(ann->node->destinations->getDestination("Bee")->TCPIPdest.ipAddr, "127.0.0.3");
        bee->node->destinations->addTCPIP("Ann", c.recorded, true, "linux", "5.0", "", true);
        const QString whom = QString("Ann at %1").arg(c.recorded);
        const auto answered = logged(whom + " answered after a bye from elsewhere");
        if (udp) {
          bee->server->notifier->handleData("bye\r\n" + ann->node->helloPacketText(), "127.0.0.5");
        } else {
          // A bye is dated in whole seconds: a second one within the same second would be the
          // first played back.
          spinUntil([&] { return QDateTime::currentSecsSinceEpoch() > lastBye; }, 1500);
          lastBye = QDateTime::currentSecsSinceEpoch();
          ann->node->sendGoodBye(false);
        }
        if (c.staysOnLine) {
          EXPECT_TRUE(spinUntil(
              [&] { return logged(whom + " answered after a bye from elsewhere") > answered; }));
          EXPECT_TRUE(bee->node->destinations->isAvailable("Ann"));
        } else {
          EXPECT_TRUE(spinUntil([&] { return !bee->node->destinations->isAvailable("Ann"); }))
              << log.lines().filter("bye").join("\n").toStdString();
        }
        EXPECT_EQ(bee->node->destinations->getDestination("Ann")->TCPIPdest.ipAddr, c.recorded);
        ASSERT_TRUE(spinUntil([&] { return bee->node->sendQ.empty(); }));
      }
  }
}

TEST_F(endToEndTest, FinishedReceivesLeaveTheServersQueue) {
  ASSERT_TRUE(annKnowsBee());
  for (int i = 0; i < 5; ++i) EXPECT_EQ(annSends(QString("note %1").arg(i)), "");
  EXPECT_EQ(bee->received.got.size(), 5u);
  EXPECT_TRUE(spinUntil([&] { return bee->server->receiveQ.empty(); }));
}

}  // namespace
}  // namespace quillet
