// The sending side against a real receiver and against peers that answer oddly, over loopback.
#include <gtest/gtest.h>

#include <QFile>
#include <limits>

#include "core/testFiles.h"
#include "messages/messagesTestSupport.h"
#include "transport/XJencryptionStandard.h"
#include "transport/XJsendConn.h"
#include "transport/cipherFraming.h"
#include "transport/connTestSupport.h"

namespace quillet {
namespace {

const QString refusedPrefix =
    QStringLiteral("recipient did not accept the message and gave the error message: ");

class XJsendConnTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testApplication();
    XJstuff::XJNinitializeNetworking(&log.log);
  }
  void TearDown() override { XJstuff::XJNinitializeNetworking(nullptr); }

  // A message with a bundle of `size` bytes in the sender's own folder.
  XJmessage withBundle(const QString& id, qsizetype size) {
    XJmessage m = sendingSide::makeMessage(id, "with a file");
    bundleBytes = QByteArray(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
      bundleBytes[i] = static_cast<char>((i * 7 + i / 251) & 0xff);
    const QString path = sendFolder.filePath("12345");
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bundleBytes);
    f.close();
    m.set("encsCat",
          variant(std::shared_ptr<Serializable>(std::make_shared<testCatalog>("count.1"))));
    m.set("encs", variant(std::shared_ptr<Serializable>(std::make_shared<fileItem>(path))));
    return m;
  }

  testLog log{6};
  testCatalogFactory catalogs;
  QTemporaryDir sendFolder;
  QByteArray bundleBytes;
};

// A peer that reads until the end line, then answers with `reply` in pieces of `step` bytes
// (the whole reply when 0), or closes at once when `reply` is empty.
class answeringPeer {
 public:
  answeringPeer(QByteArray reply, qsizetype step = 0) : reply(std::move(reply)), step(step) {
    server.listen(QHostAddress(peerIP), 0);
    QObject::connect(&server, &QTcpServer::newConnection, [this] {
      QTcpSocket* s = server.nextPendingConnection();
      QObject::connect(s, &QTcpSocket::readyRead, [this, s] {
        received += s->readAll();
        if ((!received.contains("\r\n.\r\n") && !anyBytes) || answered || stall) return;
        answered = true;
        if (this->reply.isEmpty()) {
          s->disconnectFromHost();
          return;
        }
        if (closeAfterReply) {
          s->write(this->reply);
          s->disconnectFromHost();
          return;
        }
        const qsizetype n = this->step > 0 ? this->step : this->reply.size();
        for (qsizetype at = 0; at < this->reply.size(); at += n) {
          s->write(this->reply.mid(at, n));
          s->flush();
          s->waitForBytesWritten(100);
        }
      });
    });
  }
  int32_t port() const { return server.serverPort(); }

  QTcpServer server;
  QByteArray reply;
  qsizetype step;
  QByteArray received;
  bool answered = false;
  bool stall = false;            // never answer
  bool closeAfterReply = false;  // write the whole reply, then close
  bool anyBytes = false;         // answer the first bytes, as a host that cannot read them does
};

TEST_F(XJsendConnTest, messagesReachTheReceiverPlainAndEnciphered) {
  struct sendCase {
    const char* name;
    bool enciphered;
    qsizetype bundle;  // -1: none
  };
  for (const sendCase& c :
       {sendCase{"plain", false, -1}, sendCase{"plain with file", false, 300000},
        sendCase{"enciphered", true, -1}, sendCase{"enciphered with file", true, 300000},
        // More blocks than the workers hold at once, deciphered out of order and read in order.
        sendCase{"enciphered with a large file", true, 6000001},
        sendCase{"empty file", false, 0}}) {
    SCOPED_TRACE(c.name);
    fakeReceiveHost receiver;
    sendingSide sender;
    if (c.enciphered) sender.node.crypter = std::make_shared<XJencryptionStandard>("shared secret");
    XJmessage m =
        c.bundle < 0 ? sendingSide::makeMessage("7", "hello, Bee") : withBundle("7", c.bundle);
    EXPECT_EQ(sender.deliver(m, receiverIP, receiver.port()), "");
    EXPECT_EQ(sender.client.starting, QStringList{"7"});
    EXPECT_EQ(sender.client.finished, QStringList{"7 Bee: "});
    EXPECT_TRUE(sender.node.sendQ.empty());
    ASSERT_EQ(receiver.received.size(), 1u);
    const auto& got = receiver.received[0];
    EXPECT_EQ(got->get("text").toString(), c.bundle < 0 ? "hello, Bee" : "with a file");
    if (c.bundle >= 0) {
      auto bundle = got->get("encs").as<fileItem>();
      ASSERT_TRUE(bundle);
      EXPECT_EQ(testFiles::readFile(bundle->path), bundleBytes);
      EXPECT_EQ(receiver.kept().size(), 1);
    } else {
      EXPECT_TRUE(receiver.kept().isEmpty());
    }
    // The receiver adopted the sender's cipher only for the enciphered exchange.
    EXPECT_EQ(receiver.holder.adopted, c.enciphered ? 1 : 0);
    // The sender is known to the receiver at the address it came from.
    auto ann = receiver.list->getDestination("Ann");
    ASSERT_TRUE(ann);
    EXPECT_TRUE(ann->TCPIPdest.ipAddr.startsWith("127."));
  }
}

TEST_F(XJsendConnTest, aWrongPassPhraseIsRefusedByTheReceiver) {
  fakeReceiveHost receiver;
  sendingSide sender;
  sender.node.crypter = std::make_shared<XJencryptionStandard>("not our secret");
  EXPECT_EQ(sender.deliver(sendingSide::makeMessage("4", "hi"), receiverIP, receiver.port()),
            refusedPrefix + "unable to decrypt test string");
  EXPECT_TRUE(receiver.received.empty());
  EXPECT_EQ(receiver.holder.adopted, 0);
  EXPECT_FALSE(receiver.holder.held);
}

TEST_F(XJsendConnTest, aPingAnsweredWithAHelloPacketRefreshesThatPeer) {
  fakeReceiveHost receiver;
  sendingSide sender;
  XJmessage ping(QStringLiteral("ping"), messageOrigin{"linux", "5.0", "", "Ann"}, QString());
  // A burst of answers, as at an office's start: the list is written once, not once each.
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(sender.send(ping, receiverIP, receiver.port())->isPing);
  ASSERT_TRUE(QTest::qWaitFor([&] { return sender.node.sendQ.empty(); }, connWaitMs));
  EXPECT_TRUE(sender.client.finished.isEmpty());  // no id, no report
  auto bee = sender.node.destinations->getDestination("Bee");
  ASSERT_TRUE(bee);
  EXPECT_EQ(bee->TCPIPdest.ipAddr, receiverIP);
  EXPECT_EQ(bee->version, "5.1");
  // It answered: a full list keeps it.
  EXPECT_FALSE(bee->getData(XJdestinationList::pingAnsweredKey).isEmpty());
  // Having answered at that address, it may serve as a route should it call itself a server.
  EXPECT_TRUE(bee->answeredPing);
  auto& list = static_cast<countingList&>(*sender.node.destinations);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !list.savePending(); }, connWaitMs));
  EXPECT_EQ(list.saves, 1);
}

TEST_F(XJsendConnTest, repliesBecomeOutcomes) {
  using ending = XJsendConn::ending;
  struct replyCase {
    QByteArray reply;
    qsizetype step;
    QString outcome;
    bool unavailable;
    ending how;
  };
  const QByteArray longReply = "-" + QByteArray(XJsendConn::maxReply + 10, 'x');
  const QString notHere = refusedPrefix + XJnode::notAddressedHere;
  const std::vector<replyCase> cases = {
      {"+\r\n.\r\n", 0, "", false, ending::taken},
      {"+\r\n.\r\n", 1, "", false, ending::taken},  // one byte a read
      {"- no type!\r\n.\r\n", 3, refusedPrefix + "no type!", false, ending::refused},
      {"-\r\n.\r\n", 0, refusedPrefix + "no reason given", false, ending::refused},
      {"what?\r\n.\r\n", 0, refusedPrefix + "what?\r\n.\r\n", false, ending::refused},
      // A result without its final CR LF still says the message was taken.
      {"+\r\nstored.\r\n", 0, "", false, ending::taken},
      {longReply, 65536, refusedPrefix + "reply too long", false, ending::refused},
      // The user is not there, however the blanks and the letter case of the text fall.
      {"- no user of that name here\r\n.\r\n", 0, notHere, true, ending::notThere},
      {"-  no user of that name here\r\n.\r\n", 0, notHere, true, ending::notThere},
      {"- No user of that  name here \r\n.\r\n", 0, refusedPrefix + "No user of that  name here",
       true, ending::notThere},
      {"- no user of that name here, try later\r\n.\r\n", 0,
       refusedPrefix + "no user of that name here, try later", false, ending::refused},
      // Closed without a reply.
      {"", 0, "unable to establish TCP/IP connection", true, ending::unanswered},
  };
  for (const replyCase& c : cases) {
    SCOPED_TRACE(c.reply.left(40).toStdString());
    answeringPeer peer(c.reply, c.step);
    sendingSide sender;
    sender.node.destinations->addTCPIP("Bee", peerIP, true, "linux", "5.0", "", true);
    EXPECT_EQ(sender.deliver(sendingSide::makeMessage("9", "hi"), peerIP, peer.port()), c.outcome);
    ASSERT_EQ(sender.client.endings.size(), 1u);
    EXPECT_EQ(sender.client.endings[0], c.how);
    EXPECT_EQ(sender.node.destinations->isAvailable("Bee"), !c.unavailable);
    EXPECT_TRUE(peer.received.endsWith("\r\n.\r\n"));
  }
}

TEST_F(XJsendConnTest, anEncipheredSendTakesOnlyTheReceiversSealedAnswer) {
  // Whoever took the recipient's address (a hello costs nothing) can answer "+"; only a holder
  // of the key can seal the answer, and only for the exchange it answers.
  XJencryptionStandard office("shared secret");
  XJencryptionStandard stranger("a guess");
  const auto sealedFor = [](XJencryptionStandard& cipher, const QByteArray& opener) {
    return "+\r\n" + *cipherFraming::answerSeal(cipher, opener, "Bee", "") + ".\r\n";
  };
  const QByteArray otherExchange = *cipherFraming::opener(office);
  struct answerCase {
    const char* name;
    QByteArray reply;
  };
  for (const answerCase& c :
       {answerCase{"plain", "+\r\n.\r\n"}, answerCase{"cut short", "+\r\n"},
        answerCase{"a recorded answer to another exchange", sealedFor(office, otherExchange)},
        answerCase{"sealed under another pass phrase", sealedFor(stranger, otherExchange)},
        answerCase{"a seal that is not Base64", "+\r\n~@@@@\r\n.\r\n"}}) {
    SCOPED_TRACE(c.name);
    answeringPeer peer(c.reply);
    peer.anyBytes = true;
    if (c.reply == "+\r\n") peer.closeAfterReply = true;
    sendingSide sender;
    sender.node.crypter = std::make_shared<XJencryptionStandard>("shared secret");
    sender.node.destinations->addTCPIP("Bee", peerIP, true, "linux", "5.0", "", true);
    const QString outcome =
        sender.deliver(sendingSide::makeMessage("9", "hi"), peerIP, peer.port());
    EXPECT_FALSE(outcome.isEmpty());                             // never delivered
    EXPECT_FALSE(sender.node.destinations->isAvailable("Bee"));  // nor sent there again
    if (c.reply != "+\r\n") {
      EXPECT_EQ(outcome, XJsendConn::unsealedAnswer);
      EXPECT_EQ(sender.client.endings, std::vector{XJsendConn::ending::notThere});
    }
  }

  // A ping so answered teaches nothing: the hello it carries may be anyone's.
  answeringPeer peer("+\r\nBee\r\nlinux\r\n5.1\r\n\r\n.\r\n");
  peer.anyBytes = true;
  sendingSide sender;
  sender.node.crypter = std::make_shared<XJencryptionStandard>("shared secret");
  XJmessage ping(QStringLiteral("ping"), messageOrigin{"linux", "5.0", "", "Ann"}, QString());
  sender.send(ping, peerIP, peer.port());
  ASSERT_TRUE(QTest::qWaitFor([&] { return sender.node.sendQ.empty(); }, connWaitMs));
  EXPECT_FALSE(sender.node.destinations->getDestination("Bee"));
}

TEST_F(XJsendConnTest, anEncipheredAnswerCountsOnlyWhenSealedByThePeerMeant) {
  // A host that took Bee's address can hand the exchange on to another member, Cee, whose
  // answer is sealed under the office's key, but under Cee's name.
  struct receiverCase {
    const char* name;
    bool delivered;
  };
  for (const receiverCase& c : {receiverCase{"Bee", true}, {"bee", true}, {"Cee", false}}) {
    SCOPED_TRACE(c.name);
    fakeReceiveHost receiver;
    receiver.setup.node.myname = c.name;
    sendingSide sender;
    sender.node.crypter = std::make_shared<XJencryptionStandard>("shared secret");
    sender.node.destinations->addTCPIP("Bee", receiverIP, true, "linux", "5.0", "", true);
    EXPECT_EQ(sender.deliver(sendingSide::makeMessage("9", "hi"), receiverIP, receiver.port()),
              c.delivered ? "" : XJsendConn::sealedByAnother);
    EXPECT_EQ(receiver.received.size(), 1u);  // whoever answered took it
    // Bee never had it: nothing goes to that address for Bee until Bee is heard from again.
    EXPECT_EQ(sender.node.destinations->isAvailable("Bee"), c.delivered);
    EXPECT_EQ(log.lines().filter("sealed by another member").size(), c.delivered ? 0 : 1);
  }

  // A ping learns the peer that answers only when it is the one expected there, or, where
  // nobody in particular is expected (a scan), the one its sealed hello names.
  struct pingCase {
    const char* expected;
    const char* answerer;
    bool learned;
  };
  for (const pingCase& c :
       {pingCase{"Bee", "Bee", true}, {"Bee", "Cee", false}, {"", "Cee", true}}) {
    SCOPED_TRACE(std::string(c.expected) + " answered by " + c.answerer);
    fakeReceiveHost receiver;
    receiver.setup.node.myname = c.answerer;
    sendingSide sender;
    sender.node.crypter = std::make_shared<XJencryptionStandard>("shared secret");
    XJmessage ping(QStringLiteral("ping"), messageOrigin{"linux", "5.0", "", "Ann"}, QString());
    TCPIPaddress address(receiverIP, receiver.port(), sender.node.makeTCPendpoint);
    address.name = c.expected;
    XJsendConn::make(ping, address, QStringLiteral("any"), sender.node, nullptr, nullptr,
                     sender.clock);
    ASSERT_TRUE(QTest::qWaitFor([&] { return sender.node.sendQ.empty(); }, connWaitMs));
    auto learned = sender.node.destinations->getDestination(c.answerer);
    EXPECT_EQ(learned && learned->answeredPing, c.learned);
  }
}

TEST_F(XJsendConnTest, aReceiverAtItsConnectionLimitRefusesAndStaysAvailable) {
  fakeReceiveHost receiver;
  // A call beyond the limits waits for a slot before it is refused; a short wait keeps this quick.
  receiver.listen->setWaitLimit(std::chrono::milliseconds(1000));
  // A loopback connection without a chosen source comes from 127.0.0.1, the sender's too: these
  // take every connection the receiver allows from there.
  std::vector<std::unique_ptr<QTcpSocket>> others;
  for (int i = 0; i < TQXlistener::MaximumFromOneAddress; ++i) {
    others.push_back(std::make_unique<QTcpSocket>());
    others.back()->bind(QHostAddress("127.0.0.1"));
    others.back()->connectToHost(QHostAddress(receiverIP), static_cast<quint16>(receiver.port()));
  }
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return receiver.receiveQ.size() == others.size(); }, connWaitMs));
  for (bool enciphered : {false, true}) {
    SCOPED_TRACE(enciphered ? "enciphered, with a file still being written" : "plain");
    sendingSide sender;
    if (enciphered) sender.node.crypter = std::make_shared<XJencryptionStandard>("shared secret");
    sender.node.destinations->addTCPIP("Bee", receiverIP, true, "linux", "5.0", "", true);
    XJmessage m = enciphered ? withBundle("8", 3000000) : sendingSide::makeMessage("8", "hi");
    EXPECT_EQ(sender.deliver(m, receiverIP, receiver.port()),
              refusedPrefix + "too many connections");
    // Busy, not gone.
    EXPECT_TRUE(sender.node.destinations->isAvailable("Bee"));
  }
  EXPECT_TRUE(receiver.received.empty());
  // Once one of the others has left, the next send goes through.
  others.pop_back();
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return receiver.receiveQ.size() == others.size(); }, connWaitMs));
  sendingSide sender;
  EXPECT_EQ(sender.deliver(sendingSide::makeMessage("8", "hi"), receiverIP, receiver.port()), "");
}

TEST_F(XJsendConnTest, anUnreachablePeerGivesError103) {
  sendingSide sender;
  QTcpServer closed;  // a port known to be free once this closes
  closed.listen(QHostAddress(peerIP), 0);
  const int32_t port = closed.serverPort();
  closed.close();
  EXPECT_EQ(sender.deliver(sendingSide::makeMessage("3", "hi"), peerIP, port),
            "TCP/IP connection error: 103");
  EXPECT_TRUE(log.lines().filter("host unreachable").size() == 1);
}

TEST_F(XJsendConnTest, theWatchdogAbortsASendWithoutProgressAfter120Seconds) {
  answeringPeer peer("+\r\n.\r\n");
  peer.stall = true;
  sendingSide sender;
  auto c = sender.send(*std::make_unique<XJmessage>(sendingSide::makeMessage("5", "hi")), peerIP,
                       peer.port());
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return c->mySendProgressTimer && peer.received.endsWith(".\r\n"); }, connWaitMs));
  sendProgressTimer& watchdog = *c->mySendProgressTimer;
  EXPECT_TRUE(watchdog.isActive());
  const int64_t last = watchdog.lastFired;
  sender.clock.now = last + 7200;  // exactly 120 s: not yet
  watchdog.Event_Action();
  EXPECT_TRUE(sender.client.finished.isEmpty());
  c->endpointSendProgress(10, 0);  // progress moves the mark
  EXPECT_EQ(watchdog.lastFired, last + 7200);
  sender.clock.now = last + 7200 + 7200;
  watchdog.Event_Action();
  EXPECT_TRUE(sender.client.finished.isEmpty());
  sender.clock.now += 1;
  watchdog.Event_Action();
  EXPECT_EQ(sender.client.finished, QStringList{"5 Bee: sending was aborted"});
  EXPECT_TRUE(sender.node.sendQ.empty());
  c->abort();  // once dequeued, nothing is reported again
  c->deQueue();
  EXPECT_EQ(sender.client.finished.size(), 1);
}

TEST_F(XJsendConnTest, aBundleShortOfItsCountEndsTheSendWithAnError) {
  fakeReceiveHost receiver;
  sendingSide sender;
  XJmessage m = withBundle("8", 200000);
  auto bundle = m.get("encs").as<fileItem>();
  ASSERT_TRUE(bundle);
  // The file shrinks between the count and the sending.
  auto c = sender.send(m, receiverIP, receiver.port());
  QFile::resize(bundle->path, 1000);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !sender.client.finished.isEmpty(); }, connWaitMs));
  EXPECT_EQ(sender.client.finished, QStringList{"8 Bee: unable to read the attachments file"});
  // The receiver keeps nothing of the cut exchange.
  EXPECT_TRUE(QTest::qWaitFor([&] { return receiver.receiveQ.empty(); }, connWaitMs));
  EXPECT_TRUE(receiver.kept().isEmpty());
  EXPECT_TRUE(receiver.received.empty());
}

TEST_F(XJsendConnTest, whatCannotGoOutEndsOnALaterTurn) {
  fakeReceiveHost receiver;
  sendingSide sender;
  // A bundle one byte past what a counted block can carry (sparse: it costs no disk).
  XJmessage big = withBundle("9", 10);
  ASSERT_TRUE(QFile::resize(big.get("encs").as<fileItem>()->path,
                            qint64{std::numeric_limits<int32_t>::max()} + 1));
  // No endpoint to be had: the peer cannot be reached.
  XJmessage plain = sendingSide::makeMessage("10", "hi");
  struct testCase {
    XJmessage* message;
    bool endpoints;
    const char* outcome;
    bool unsendable;
  };
  const testCase cases[] = {
      {&big, true, "9 Bee: attachments of 2 GiB or more cannot be sent", true},
      {&plain, false, "10 Bee: unable to establish TCP/IP connection", false},
  };
  for (const testCase& c : cases) {
    SCOPED_TRACE(c.outcome);
    sender.client.finished.clear();
    if (!c.endpoints) sender.node.makeTCPendpoint = nullptr;
    auto conn = sender.send(*c.message, receiverIP, receiver.port());
    // Nothing is reported inside the call, and the send keeps its place in the queue till then.
    EXPECT_TRUE(sender.client.finished.isEmpty());
    EXPECT_EQ(sender.node.sendQ.size(), 1u);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !sender.client.finished.isEmpty(); }, connWaitMs));
    EXPECT_EQ(sender.client.finished, QStringList{c.outcome});
    EXPECT_EQ(conn->unsendable, c.unsendable);
    EXPECT_TRUE(sender.node.sendQ.empty());
  }
  EXPECT_TRUE(receiver.received.empty());
}

}  // namespace
}  // namespace quillet
