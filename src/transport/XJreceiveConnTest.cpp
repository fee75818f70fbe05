// The receiving side against raw peers: exact reply bytes for every refusal, nothing kept of a
// refused or cut exchange, and an honest peer served after each.
#include <gtest/gtest.h>

#include <QFileInfo>
#include <cstring>
#include <utility>

#include "core/loopTicks.h"
#include "core/readsWaiting.h"
#include "core/testApplication.h"
#include "messages/fileItem.h"
#include "messages/messagesTestSupport.h"
#include "transport/XJencryptionStandard.h"
#include "transport/XJreceiveConn.h"
#include "transport/cipherFraming.h"
#include "transport/connTestSupport.h"

namespace quillet {
namespace {

using namespace std::chrono_literals;

const QByteArray head = "plat\r\nlinux\r\nvers\r\n5.0\r\nfromFlags\r\n\r\nfrom\r\nEve\r\n";

QByteArray opener(const QString& passPhrase) {
  XJencryptionStandard cipher(passPhrase);
  return *cipherFraming::opener(cipher);
}

QByteArray refusal(const char* text) { return "- " + QByteArray(text) + "\r\n.\r\n"; }

// An endpoint that holds bytes already arrived, as a socket's buffer does, and counts the most
// that one call of its client took.
class heldBytesEndpoint : public endpoint {
 public:
  explicit heldBytesEndpoint(QByteArray bytes) : input(std::move(bytes)) {}
  QByteArray Read(int32_t count) override {
    const QByteArray out = input.left(count);
    input.remove(0, out.size());
    return out;
  }
  QByteArray ReadAll() override { return std::exchange(input, {}); }
  int64_t readInto(char* data, int64_t count) override {
    const int64_t n = std::min<int64_t>(count, input.size());
    std::memcpy(data, input.constData(), size_t(n));
    input.remove(0, n);
    return n;
  }
  void dowrite(const QByteArray& data) override { output += data; }
  void flushOutput() override {}
  void open() override {}
  QString getPrintableAddress() override { return peerIP; }
  int32_t getSpaceInOutputBuffer() override { return 1 << 16; }
  int32_t getAvailableDataLength() override { return int32_t(input.size()); }
  void closeConnection() override { ++closes; }
  void setClient(endpointClient* c) override { client = c; }
  QString getAddress() override { return peerIP; }
  int32_t getMaxSendSize() override { return 1 << 16; }
  void abortConnection() override {}

  // Tells the client of what it holds, as a socket tells of bytes that arrived, and notes
  // how much that one call took.
  void tell() {
    const qsizetype before = input.size();
    client->endpointDataAvailable(*this);
    mostAtOnce = std::max<qsizetype>(mostAtOnce, before - input.size());
  }

  QByteArray input;
  QByteArray output;
  endpointClient* client = nullptr;
  qsizetype mostAtOnce = 0;
  int closes = 0;
};

class XJreceiveConnTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testApplication();
    XJstuff::XJNinitializeNetworking(&log.log);
  }
  void TearDown() override { XJstuff::XJNinitializeNetworking(nullptr); }

  // An honest sender still gets its message through.
  void expectStillServing(const char* after) {
    SCOPED_TRACE(after);
    const size_t before = receiver.received.size();
    EXPECT_EQ(
        sender.deliver(sendingSide::makeMessage("1", "still there?"), receiverIP, receiver.port()),
        "");
    EXPECT_EQ(receiver.received.size(), before + 1);
  }

  testLog log{6};
  testCatalogFactory catalogs;
  fakeReceiveHost receiver;
  sendingSide sender;
};

TEST_F(XJreceiveConnTest, aPlainMessageIsHandedOverAndAcknowledged) {
  const QByteArray message = head + "type\r\nmsg\r\ntext\r\nshi\r\n.\r\n";
  // Whole, and a few bytes a read.
  EXPECT_EQ(rawExchange(receiver.port(), message), "+\r\n.\r\n");
  EXPECT_EQ(rawExchange(receiver.port(), message, 3), "+\r\n.\r\n");
  ASSERT_EQ(receiver.received.size(), 2u);
  EXPECT_EQ(receiver.received[1]->get("text").toString(), "hi");
  EXPECT_FALSE(receiver.received[1]->arrivedEnciphered);
  // The sender was recorded at its address.
  auto eve = receiver.list->getDestination("Eve");
  ASSERT_TRUE(eve);
  EXPECT_EQ(eve->TCPIPdest.ipAddr, peerIP);
  // A ping's result is the hello packet, with "." on a line of its own.
  EXPECT_TRUE(receiver.pingedBy.isEmpty());
  EXPECT_EQ(rawExchange(receiver.port(), head + "type\r\nping\r\n.\r\n"),
            "+\r\nBee\r\nlinux\r\n5.1\r\ns\r\n.\r\n");
  // Its answer told the peer of us: the host hears of it, with the peer's address.
  EXPECT_EQ(receiver.pingedBy, QStringList{peerIP});
  // A second message on the same connection is not read.
  EXPECT_EQ(rawExchange(receiver.port(), message + message), "+\r\n.\r\n");
  EXPECT_TRUE(QTest::qWaitFor([&] { return receiver.receiveQ.empty(); }, connWaitMs));
  EXPECT_EQ(receiver.received.size(), 4u);
  // Recording the sender of every message does not write the list each time.
  EXPECT_EQ(receiver.list->saves, 0);
  EXPECT_TRUE(receiver.list->savePending());
}

// A message of megabytes already waiting is read a share a turn of the event loop, the rest on
// the turns that follow without a word from the endpoint, and arrives whole; a peer that ends
// has all it left read at once, as its last bytes.
TEST_F(XJreceiveConnTest, aLargeMessageIsReadAShareATurnAndWhole) {
  const QByteArray text = QByteArray("abcdefgh").repeated(512 * 1024);  // 4 MiB
  const QByteArray message = head + "type\r\nmsg\r\ntext\r\ns" + text + "\r\n.\r\n";
  for (const bool peerEnds : {false, true}) {
    SCOPED_TRACE(peerEnds ? "the peer ends" : "the peer waits");
    receiver.received.clear();
    auto e = std::make_shared<heldBytesEndpoint>(message);
    auto c = XJreceiveConn::make(e, receiver);
    e->tell();
    EXPECT_LE(e->mostAtOnce, XJreceiveConn::turnBytes);
    EXPECT_FALSE(e->input.isEmpty());
    // What waits for its turn is known, so that the windows' slices let it go first.
    EXPECT_TRUE(readsWaiting::any());
    if (peerEnds) {
      c->endpointDisconnected(*e);
      EXPECT_TRUE(e->input.isEmpty());
    } else {
      EXPECT_TRUE(QTest::qWaitFor([&] { return c->done; }, connWaitMs));
    }
    QTest::qWait(0);
    EXPECT_FALSE(readsWaiting::any());
    ASSERT_EQ(receiver.received.size(), 1u);
    EXPECT_EQ(receiver.received[0]->get("text").toString().toLatin1(), text);
    EXPECT_EQ(e->output, "+\r\n.\r\n");
  }
  // Inside a bundle the views are not held back: its megabytes take their time anyway.
  const QByteArray bundle(4 * 1024 * 1024, 'b');
  auto e = std::make_shared<heldBytesEndpoint>(head + "encsCat\r\ncount.1\r\nencs." +
                                               QByteArray::number(bundle.size()) + "\r\n" + bundle +
                                               "type\r\nmsg\r\n.\r\n");
  auto c = XJreceiveConn::make(e, receiver);
  e->tell();
  EXPECT_FALSE(e->input.isEmpty());
  EXPECT_FALSE(readsWaiting::any());
  EXPECT_TRUE(QTest::qWaitFor([&] { return c->done; }, connWaitMs));
}

// A peer that stays after its answer, taken or refused, sending on or silent, is closed once
// the sender has had its time to read the answer: it holds no slot for long.
TEST_F(XJreceiveConnTest, anAnsweredExchangeIsClosedAfterTheSendersTimeToLeave) {
  const auto linger = std::exchange(XJreceiveConn::answerLinger, std::chrono::milliseconds(200));
  const struct {
    const char* name;
    QByteArray sent;
    QByteArray answer;
  } cases[] = {
      {"taken", head + "type\r\nmsg\r\ntext\r\nshi\r\n.\r\nmore", "+\r\n.\r\n"},
      {"refused", head + ".\r\nmore", refusal("no type!")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto e = std::make_shared<heldBytesEndpoint>(c.sent);
    auto conn = XJreceiveConn::make(e, receiver);
    e->tell();
    ASSERT_TRUE(conn->done);
    EXPECT_EQ(e->output, c.answer);
    EXPECT_EQ(e->closes, 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return e->closes == 1; }, kOutcomeWaitMs));
  }
  XJreceiveConn::answerLinger = linger;
}

TEST_F(XJreceiveConnTest, hostilePeersAreRefusedWithTheirReplyAndLeaveNothing) {
  struct hostile {
    const char* name;
    QByteArray bytes;
    QByteArray reply;
    std::function<void()> setup = {};
  };
  QByteArray manyPairs = head;
  for (int i = 0; i < 10001; ++i) manyPairs += "k" + QByteArray::number(i) + "\r\nsv\r\n";
  const QByteArray bundleHead = head + "encsCat\r\ncount.1\r\nencs.5\r\nabcde";
  const std::vector<hostile> cases = {
      {"no type", head + ".\r\n", refusal("no type!")},
      {"unknown type with a bundle", bundleHead + "type\r\nzzz\r\n.\r\n",
       refusal("unknown message type")},
      {"over-long key line", head + QByteArray(300, 'k'), refusal("key line too long")},
      {"over-long value", head + "text\r\ns" + QByteArray(17 * 1024 * 1024, 'v'),
       refusal("value too long")},
      {"too many pairs", manyPairs + ".\r\n", refusal("too many pairs")},
      {"bundle of 2 GiB", head + "encsCat\r\ncount.1\r\nencs.2147483648\r\n",
       refusal("attachments too large")},
      {"huge count", head + "text.99999999999999999999\r\n", refusal("bad count")},
      {"negative count", head + "text.-5\r\n", refusal("bad count")},
      {"large counted value", head + "text.20000000\r\n", refusal("value too long")},
      {"values over what one message may hold",
       head + "a.16777216\r\n" + QByteArray(16777216, 'a') + "b.16777216\r\n",
       refusal("message too large")},
      {"two bundles", bundleHead + "encs.1\r\nx", refusal("more than one attachments bundle")},
      {"sender name breaks the rule",
       "plat\r\nl\r\nvers\r\n5\r\nfromFlags\r\n\r\nfrom\r\nE\tve\r\n",
       refusal("invalid sender name")},
      {"sender name ends in a blank",
       "plat\r\nl\r\nvers\r\n5\r\nfromFlags\r\n\r\nfrom\r\nalpha \r\n",
       refusal("invalid sender name")},
      {"low disk", bundleHead, refusal("not enough disk space for attachments"),
       [this] { receiver.freeBytes = [](const QString&) { return int64_t{100} << 20; }; }},
      {"unknown cipher", "~zzz~5.abcde", refusal("unknown encryption type")},
      {"cipher factory without a reason", "~silent~5.abcde",
       refusal("unknown error while creating decrypter")},
      {"wrong pass phrase", opener("not our secret"), refusal("unable to decrypt test string")},
      {"garbage after ~", "~std~x1.", refusal("malformed encryption header")},
      {"control byte after ~", "~\x01\x02", refusal("malformed encryption header")},
      {"bad block header", opener("shared secret") + "ab.", refusal("bad cryptformat")},
      {"twelve digits", opener("shared secret") + "123456789012", refusal("bad cryptformat")},
      {"block that does not authenticate", opener("shared secret") + "40." + QByteArray(40, 'z'),
       refusal("unable to decrypt block")},
      {"plain while encryption is required", head, refusal("encryption required"),
       [this] { receiver.holder.required = true; }},
  };
  for (const hostile& c : cases) {
    SCOPED_TRACE(c.name);
    receiver.freeBytes = {};
    receiver.holder = fakeCrypterHolder();
    if (c.setup) c.setup();
    const size_t handled = receiver.received.size();
    EXPECT_EQ(rawExchange(receiver.port(), c.bytes), c.reply);
    EXPECT_TRUE(QTest::qWaitFor([&] { return receiver.receiveQ.empty(); }, connWaitMs));
    EXPECT_TRUE(receiver.kept().isEmpty()) << receiver.kept().join(" ").toStdString();
    // Only the complete messages reached the node.
    EXPECT_LE(receiver.received.size(), handled + 1);
    receiver.holder.required = false;
    receiver.freeBytes = {};
    expectStillServing(c.name);
  }
  // The name that broke the rule was never recorded.
  EXPECT_FALSE(receiver.list->getDestination("E\tve"));
}

// A bundle too short for what its catalog places in it is refused before the answer, so that
// its writer never counts it delivered; a whole one, and one of folders alone, are taken. Told
// from the file's length and the catalog, without inflating anything.
TEST_F(XJreceiveConnTest, aBundleTooShortForItsCatalogIsRefusedAndAWholeOneTaken) {
  catalogFactory<attachmentsCatalog> realCatalogs;
  const QByteArray item = "count.1:size0.300:encoding0.none:offset0.0:bundle_len0.300";
  const QByteArray packed = "compressed.1:" + item;
  struct testCase {
    const char* what;
    QByteArray catalog;
    QByteArray bundle;
    bool taken;
  } cases[] = {
      {"whole", item, QByteArray(300, 'a'), true},
      {"empty", item, "", false},
      {"cut short", item, QByteArray(299, 'a'), false},
      {"compressed", packed, QByteArray(12, 'z'), true},
      {"compressed and empty", packed, "", false},
      {"folders alone", "count.1:size0.", "", true},
  };
  for (const testCase& c : cases) {
    SCOPED_TRACE(c.what);
    const size_t before = receiver.received.size();
    const auto keptBefore = receiver.kept().size();
    const QByteArray message = head + "encsCat\r\n" + c.catalog + "\r\nencs." +
                               QByteArray::number(c.bundle.size()) + "\r\n" + c.bundle +
                               "type\r\nmsg\r\n.\r\n";
    EXPECT_EQ(rawExchange(receiver.port(), message),
              c.taken ? QByteArray("+\r\n.\r\n") : refusal("the attachments arrived damaged"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return receiver.receiveQ.empty(); }, connWaitMs));
    EXPECT_EQ(receiver.received.size(), before + (c.taken ? 1 : 0));
    // What was refused leaves nothing.
    if (!c.taken) {
      EXPECT_EQ(receiver.kept().size(), keptBefore);
    }
  }
}

TEST_F(XJreceiveConnTest, connectionsTogetherHoldNoMoreThanTheirBudget) {
  receiver.memory = std::make_shared<receiveMemoryBudget>(1024 * 1024);
  const QByteArray large =
      head + "type\r\nmsg\r\ntext\r\ns" + QByteArray(400000, 'l') + "\r\n.\r\n";
  struct holder {
    const char* name;
    QByteArray bytes;  // most of a piece that stays in memory until it is complete
  };
  for (const holder& h :
       {holder{"a value arriving", head + "text.900000\r\n" + QByteArray(700000, 'v')},
        holder{"a cipher block arriving",
               opener("shared secret") + "900000." + QByteArray(700000, 'c')}}) {
    SCOPED_TRACE(h.name);
    QTcpSocket first;
    first.bind(QHostAddress(peerIP));
    first.connectToHost(QHostAddress(receiverIP), static_cast<quint16>(receiver.port()));
    ASSERT_TRUE(first.waitForConnected(connWaitMs));
    first.write(h.bytes);
    ASSERT_TRUE(QTest::qWaitFor([&] { return receiver.memory->total() >= 700000; }, connWaitMs));
    // A message that would take the total past the budget is refused; a small one still fits.
    EXPECT_EQ(rawExchange(receiver.port(), large), refusal(XJreceiveConn::tooMuchHeld));
    expectStillServing(h.name);
    // What each connection held goes when it ends.
    first.abort();
    ASSERT_TRUE(QTest::qWaitFor([&] { return receiver.receiveQ.empty(); }, connWaitMs));
    EXPECT_EQ(receiver.memory->total(), 0);
    EXPECT_EQ(rawExchange(receiver.port(), large), "+\r\n.\r\n");
  }
}

TEST_F(XJreceiveConnTest, aPeerThatStallsMidBundleIsClosedAndItsBundleDeleted) {
  receiver.listen->setIdleLimit(std::chrono::milliseconds(300));
  QTcpSocket s;
  s.bind(QHostAddress(peerIP));
  s.connectToHost(QHostAddress(receiverIP), static_cast<quint16>(receiver.port()));
  ASSERT_TRUE(s.waitForConnected(connWaitMs));
  // A slow sender: a byte at a time is still read as it comes...
  const QByteArray start = head + "type\r\nmsg\r\nencsCat\r\ncount.1\r\nencs.100\r\n0123456789";
  for (char byte : start) {
    s.write(QByteArray(1, byte));
    s.flush();
    QTest::qWait(0);
  }
  ASSERT_TRUE(QTest::qWaitFor([&] { return receiver.kept().size() == 1; }, connWaitMs));
  // ...but one that stops mid-bundle is closed once idle, and its part of a bundle goes.
  EXPECT_TRUE(QTest::qWaitFor([&] { return receiver.receiveQ.empty(); }, connWaitMs));
  EXPECT_TRUE(receiver.kept().isEmpty());
  EXPECT_TRUE(receiver.received.empty());
  EXPECT_FALSE(receiver.list->getDestination("Eve"));  // a message cut short moves nothing
  receiver.listen->setIdleLimit(TQXendpoint::defaultIdleLimit);
  expectStillServing("stall");
}

// A host can play back a member's recorded exchange, whole or cut short: neither moves the
// member's entry to the host's address. A new message from the member's new address does.
TEST_F(XJreceiveConnTest, aRepeatOrAnExchangeCutShortMovesNoEntry) {
  receiver.list->addTCPIP("Eve", "127.0.0.9", true, "linux", "5.0", "", true);
  const QByteArray message = head + "type\r\nmsg\r\ntext\r\nshi\r\n.\r\n";
  const auto eveAt = [&] { return receiver.list->getDestination("Eve")->TCPIPdest.ipAddr; };
  receiver.repeats = true;
  EXPECT_EQ(rawExchange(receiver.port(), message), "+\r\n.\r\n");
  EXPECT_EQ(receiver.received.size(), 1u);  // handed over all the same, to be answered
  EXPECT_EQ(eveAt(), "127.0.0.9");
  receiver.repeats = false;
  {
    QTcpSocket s;
    s.bind(QHostAddress(peerIP));
    s.connectToHost(QHostAddress(receiverIP), static_cast<quint16>(receiver.port()));
    ASSERT_TRUE(s.waitForConnected(connWaitMs));
    s.write(head + "type\r\nmsg\r\ntext\r\nshi\r\n");
    s.flush();
    QTest::qWait(300);
  }
  ASSERT_TRUE(QTest::qWaitFor([&] { return receiver.receiveQ.empty(); }, connWaitMs));
  EXPECT_EQ(receiver.received.size(), 1u);
  EXPECT_EQ(eveAt(), "127.0.0.9");
  EXPECT_EQ(rawExchange(receiver.port(), message), "+\r\n.\r\n");
  EXPECT_EQ(eveAt(), peerIP);
}

TEST_F(XJreceiveConnTest, aPeerThatNamesUsAsItsSenderIsRefusedAndMovesNothing) {
  // Our own name is "Me"; the test peer connects from 127.0.0.2, which is not ours here.
  receiver.setup.node.myname = "Me";
  receiver.list->ownAddress = [](const QString& ip) { return ip == "127.0.0.1"; };
  receiver.list->setDefault(true);
  const QByteArray claim = "plat\r\nlinux\r\nvers\r\n5.0\r\nfromFlags\r\n\r\nfrom\r\nme\r\n";
  struct claimCase {
    const char* name;
    QByteArray bytes;
  };
  for (const claimCase& c :
       {claimCase{"a message", claim + "type\r\nmsg\r\norig\r\nMe\r\ntext\r\nsit is me\r\n.\r\n"},
        claimCase{"a ping", claim + "type\r\nping\r\n.\r\n"},
        claimCase{"our name as a later \"from\"",
                  "plat\r\nlinux\r\nvers\r\n5.0\r\nfromFlags\r\n\r\nnote\r\nEve\r\nfrom\r\nMe\r\n"
                  "type\r\nmsg\r\n.\r\n"}}) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(rawExchange(receiver.port(), c.bytes), refusal("invalid sender name"));
  }
  EXPECT_TRUE(receiver.received.empty());
  EXPECT_EQ(receiver.list->getDestination("Me")->TCPIPdest.ipAddr, "127.0.0.1");
  EXPECT_EQ(log.lines().filter("names us as its sender").size(), 3);

  // Our own mail, over a connection of our own (a message to ourselves, one returned to us).
  receiver.list->ownAddress = [](const QString&) { return true; };
  EXPECT_EQ(rawExchange(receiver.port(), claim + "type\r\nmsg\r\n.\r\n"), "+\r\n.\r\n");
  EXPECT_EQ(receiver.received.size(), 1u);
}

// The opener (enciphered: its head and check block; plain: the sender's platform, version,
// flags and name) must come within the opener limit, or the connection is closed; one whose
// opener came may pause.
TEST_F(XJreceiveConnTest, anOpenerNotCompleteInTimeIsClosed) {
  receiver.listen->setOpenerLimit(std::chrono::milliseconds(300));
  const QByteArray sealedOpener = opener("shared secret");
  struct start {
    const char* name;
    QByteArray bytes;
    bool kept;
  };
  const std::vector<start> starts = {
      {"nothing", "", false},
      {"half an opener", sealedOpener.left(sealedOpener.size() / 2), false},
      {"three pairs of four", "plat\r\nlinux\r\nvers\r\n5.0\r\nfromFlags\r\n\r\nfrom\r\n", false},
      {"the plain opener", head, true},
      {"the enciphered opener", sealedOpener, true},
  };
  for (const start& c : starts) {
    SCOPED_TRACE(c.name);
    QTcpSocket s;
    s.bind(QHostAddress(peerIP));
    // Timed on the event loop's clock from before the connection: a busy machine may make the
    // closure late on the wall, never early or late on that clock.
    const loopTicks ticks(50ms);
    s.connectToHost(QHostAddress(receiverIP), static_cast<quint16>(receiver.port()));
    ASSERT_TRUE(s.waitForConnected(connWaitMs));
    s.write(c.bytes);
    if (c.kept) {
      // Well past the limit.
      ASSERT_TRUE(QTest::qWaitFor([&] { return ticks.now() >= ticks.in(800ms); }, connWaitMs));
    } else {
      EXPECT_TRUE(QTest::qWaitFor(
          [&] { return s.state() != QAbstractSocket::ConnectedState && receiver.receiveQ.empty(); },
          connWaitMs));
      // Closed at the limit, give or take the few turns it takes to see it: within a second.
      EXPECT_LE(ticks.now(), ticks.in(1000ms));
    }
    EXPECT_EQ(s.state() == QAbstractSocket::ConnectedState, c.kept);
    EXPECT_EQ(receiver.receiveQ.size(), c.kept ? 1u : 0u);
    s.abort();
    ASSERT_TRUE(QTest::qWaitFor([&] { return receiver.receiveQ.empty(); }, connWaitMs));
  }
  expectStillServing("openers");
}

TEST_F(XJreceiveConnTest, anAcceptedOpenerIsAdoptedAndItsBlocksRead) {
  const QByteArray plain = head + "type\r\nmsg\r\ntext\r\nssecret\r\n.\r\n";
  XJencryptionStandard cipher("shared secret");
  const QByteArray ours = opener("shared secret");
  const QByteArray bytes = ours + *cipher.encryptForSend(plain);
  // The answer carries the seal of this exchange under the receiver's name, which only a holder
  // of the key can make: it proves nothing for another exchange, nor under another key, nor for
  // another user (whatever the letter case of the name it is known by).
  const QByteArray answer = rawExchange(receiver.port(), bytes, 7);
  QByteArray result = "unset";
  using cipherFraming::sealCheck;
  EXPECT_EQ(cipherFraming::answerSealed(cipher, ours, "bee", answer, &result), sealCheck::sealed)
      << answer.data();
  EXPECT_EQ(result, "");
  EXPECT_TRUE(answer.startsWith("+\r\n~") && answer.endsWith("\r\n.\r\n"));
  EXPECT_EQ(cipherFraming::answerSealed(cipher, ours, "Cee", answer), sealCheck::byAnother);
  EXPECT_EQ(cipherFraming::answerSealed(cipher, opener("shared secret"), "Bee", answer),
            sealCheck::unsealed);
  XJencryptionStandard other("another secret");
  EXPECT_EQ(cipherFraming::answerSealed(other, ours, "Bee", answer), sealCheck::unsealed);
  ASSERT_EQ(receiver.received.size(), 1u);
  EXPECT_EQ(receiver.received[0]->get("text").toString(), "secret");
  EXPECT_TRUE(receiver.received[0]->arrivedEnciphered);
  EXPECT_EQ(receiver.holder.adopted, 1);
  EXPECT_TRUE(receiver.holder.held);
}

TEST_F(XJreceiveConnTest, aBadBlockAnywhereInALargeEncipheredBundleRefusesIt) {
  XJencryptionStandard cipher("shared secret");
  const qsizetype blockSize = 100000;
  const int blocks = 40;
  // opener, the message up to its bundle, the bundle in blocks, the end of the message.
  QList<QByteArray> parts{
      opener("shared secret"),
      *cipher.encryptForSend(head + "type\r\nmsg\r\nencsCat\r\ncount.1\r\nencs." +
                             QByteArray::number(blockSize * blocks) + "\r\n")};
  for (int i = 0; i < blocks; ++i)
    parts.append(*cipher.encryptForSend(QByteArray(blockSize, char('0' + i % 10))));
  parts.append(*cipher.encryptForSend("text\r\nsbig\r\n.\r\n"));
  auto joined = [&](qsizetype spoilt, const QByteArray& tail) {
    QByteArray bytes;
    for (qsizetype i = 0; i < parts.size(); ++i) {
      QByteArray part = parts[i];
      if (i == spoilt) part[part.size() - 1] = char(part.back() ^ 1);
      bytes += part;
    }
    return bytes + tail;
  };
  // Whole, it arrives.
  EXPECT_TRUE(rawExchange(receiver.port(), joined(-1, {})).startsWith("+\r\n~"));
  ASSERT_EQ(receiver.received.size(), 1u);
  auto bundle = receiver.received[0]->get("encs").as<fileItem>();
  ASSERT_TRUE(bundle);
  EXPECT_EQ(QFileInfo(bundle->path).size(), blockSize * blocks);
  QFile::remove(bundle->path);
  struct spoiltCase {
    const char* name;
    qsizetype part;
    QByteArray tail;
    QByteArray reply;
  };
  for (const spoiltCase& c :
       {spoiltCase{"first block", 2, {}, refusal(cipherFraming::badBlock)},
        spoiltCase{"a middle block", 20, {}, refusal(cipherFraming::badBlock)},
        spoiltCase{"the last bundle block", blocks + 1, {}, refusal(cipherFraming::badBlock)},
        spoiltCase{"the message end", blocks + 2, {}, refusal(cipherFraming::badBlock)}}) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(rawExchange(receiver.port(), joined(c.part, c.tail)), c.reply);
    EXPECT_TRUE(receiver.kept().isEmpty());
    EXPECT_EQ(receiver.received.size(), 1u);
  }
  // A malformed header behind good blocks in flight is refused once they are read.
  QByteArray cut = joined(-1, {});
  cut.chop(parts.last().size());
  EXPECT_EQ(rawExchange(receiver.port(), cut + "12x."), refusal(cipherFraming::badFormat));
  EXPECT_TRUE(receiver.kept().isEmpty());
  expectStillServing("bad blocks");
}

}  // namespace
}  // namespace quillet
