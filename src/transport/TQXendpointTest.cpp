// Endpoints and the listener over real sockets on loopback addresses only.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>

#include "core/testApplication.h"
#include "core/testLog.h"
#include "directory/TCPIPaddress.h"
#include "transport/TQXendpoint.h"
#include "transport/TQXlistener.h"
#include "transport/XJstuff.h"
#include "transport/connectionMakers.h"
#include "transport/listenerClient.h"

namespace quillet {
namespace {

constexpr int waitMs = kOutcomeWaitMs;

// Records the events of the endpoints it serves, reading what arrives unless told not to.
struct recorder : endpointClient {
  QStringList events;
  QByteArray received;
  bool readData = true;
  bool openerOnData = false;  // takes the first bytes for the opener, as a receiver does
  std::function<void(endpoint&)> onData;

  void endpointDisconnected(endpoint&) override { events << "disconnected"; }
  void endpointError(endpoint&, int32_t code) override {
    events << "error " + QString::number(code);
  }
  void endpointSendComplete(endpoint&) override { events << "sendComplete"; }
  void endpointDataAvailable(endpoint& e) override {
    if (!readData) return;
    const QByteArray bytes = e.ReadAll();
    received += bytes;
    events << "data " + QString::fromLatin1(bytes);
    if (openerOnData) e.openerComplete();
    if (onData) onData(e);
  }
  void endpointConnected(endpoint&) override { events << "connected"; }
  void endpointSendProgress(int32_t, int32_t) override {}

  bool ended() const {
    return events.contains("disconnected") || !events.filter("error").isEmpty();
  }
};

// Keeps what the listener accepts and gives each connection a recorder of its own.
struct acceptor : listenerClient {
  std::vector<std::shared_ptr<endpoint>> accepted;
  std::vector<std::unique_ptr<recorder>> recorders;
  QList<int32_t> errors;
  listener* errorSource = nullptr;
  bool openerOnData = false;
  bool readData = true;

  void listenerClose() override {}
  void listenerBound() override {}
  void listenerNewConnection(std::shared_ptr<endpoint> e) override {
    recorders.push_back(std::make_unique<recorder>());
    recorders.back()->openerOnData = openerOnData;
    recorders.back()->readData = readData;
    e->setClient(recorders.back().get());
    accepted.push_back(std::move(e));
  }
  void listenerError(int32_t code, listener& source) override {
    errors << code;
    errorSource = &source;
  }
};

class TQXendpointTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testApplication();
    XJstuff::XJNinitializeNetworking(&log.log);
  }
  void TearDown() override { XJstuff::XJNinitializeNetworking(nullptr); }

  bool logged(const QString& line) const { return log.lines().contains(line); }

  testLog log{6};
  acceptor server;
};

TEST_F(TQXendpointTest, ConnectWriteReadAndCloseWithLastBytesFirst) {
  TQXlistener l(&server, QHostAddress("127.0.0.2"), 0);
  ASSERT_TRUE(l.isListening());
  EXPECT_EQ(l.getLocalIPaddress(), "127.0.0.2");

  recorder c;
  auto e = TQXendpoint::make(&c, "127.0.0.2", l.getPort());
  EXPECT_EQ(e->getAddress(), "127.0.0.2");  // before it connects: the address it was given
  e->open();
  ASSERT_TRUE(QTest::qWaitFor([&] { return c.events.contains("connected"); }, waitMs));
  ASSERT_TRUE(QTest::qWaitFor([&] { return server.accepted.size() == 1; }, waitMs));
  auto& s = *server.recorders[0];
  endpoint& accepted = *server.accepted[0];
  EXPECT_EQ(accepted.getAddress(), "127.0.0.1");
  EXPECT_TRUE(log.lines().filter("connection requested from: 127.0.0.1").size() == 1);
  EXPECT_TRUE(s.events.isEmpty());  // an accepted endpoint never reports endpointConnected

  e->dowrite("hello ");
  e->dowrite("peer");
  EXPECT_EQ(e->getSpaceInOutputBuffer(), 128000);  // even with writes still queued
  EXPECT_EQ(e->getMaxSendSize(), 128000);
  ASSERT_TRUE(QTest::qWaitFor([&] { return s.received == "hello peer"; }, waitMs));
  ASSERT_TRUE(QTest::qWaitFor([&] { return c.events.contains("sendComplete"); }, waitMs));

  // The reply and the close come together: the client parses the reply before the end.
  accepted.dowrite("+\r\n.\r\n");
  accepted.closeConnection();
  ASSERT_TRUE(QTest::qWaitFor([&] { return c.ended() && s.ended(); }, waitMs));
  EXPECT_EQ(c.received, "+\r\n.\r\n");
  EXPECT_EQ(c.events.last(), "disconnected");
  EXPECT_GT(c.events.indexOf("data +\r\n.\r\n"), c.events.indexOf("sendComplete"));
  EXPECT_EQ(s.events.last(), "disconnected");  // our own close is reported as a close
  EXPECT_EQ(l.connectedCount(), 0);
}

TEST_F(TQXendpointTest, UnreachablePeersAreReportedAs103) {
  TQXlistener closed(&server, QHostAddress("127.0.0.4"), 0);
  const int32_t closedPort = closed.getPort();
  closed.stop();
  struct row {
    QString address;
    int32_t port;
  };
  for (const row& r : {row{"127.0.0.4", closedPort}, row{"no.such.host", 3484}, row{"127.0.0.4", 0},
                       row{"127.0.0.4", 70000}}) {
    SCOPED_TRACE(r.address.toStdString() + ":" + std::to_string(r.port));
    recorder c;
    auto e = TQXendpoint::make(&c, r.address, r.port);
    e->open();
    ASSERT_TRUE(QTest::qWaitFor([&] { return c.ended(); }, waitMs));
    EXPECT_EQ(c.events, QStringList{"error 103"});
    EXPECT_EQ(e->getAddress(), r.address);
  }
  EXPECT_FALSE(log.lines().filter("lastErrorCode = 103").isEmpty());
  EXPECT_EQ(TQXendpoint::errorCodeFor(QAbstractSocket::RemoteHostClosedError), 102);
  EXPECT_EQ(TQXendpoint::errorCodeFor(QAbstractSocket::NetworkError), 103);
}

TEST_F(TQXendpointTest, NilClientLeavesDataUnreadAndAbortEndsAtOnce) {
  TQXlistener l(&server, QHostAddress("127.0.0.2"), 0);
  recorder c;
  auto e = TQXendpoint::make(&c, "127.0.0.2", l.getPort());
  e->closeConnection();  // not connected: nothing happens
  e->open();
  ASSERT_TRUE(QTest::qWaitFor([&] { return server.accepted.size() == 1; }, waitMs));
  ASSERT_TRUE(QTest::qWaitFor([&] { return c.events.contains("connected"); }, waitMs));
  server.accepted[0]->setClient(nullptr);

  e->dowrite("unread");
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return log.lines().filter("Data available with nil client!!!").size() >= 1; }, waitMs));
  EXPECT_EQ(server.accepted[0]->getAvailableDataLength(), 6);

  // Aborting reports nothing to the one who aborted; the peer hears the close.
  server.accepted[0]->setClient(server.recorders[0].get());
  e->abortConnection();
  ASSERT_TRUE(QTest::qWaitFor([&] { return server.recorders[0]->ended(); }, waitMs));
  EXPECT_EQ(server.recorders[0]->events.last(), "disconnected");
  QTest::qWait(50);
  EXPECT_FALSE(c.ended());
}

TEST_F(TQXendpointTest, ClientMayDropTheEndpointInsideItsCallback) {
  TQXlistener l(&server, QHostAddress("127.0.0.2"), 0);
  recorder c;
  auto e = TQXendpoint::make(&c, "127.0.0.2", l.getPort());
  c.onData = [&](endpoint&) { e.reset(); };
  e->open();
  ASSERT_TRUE(QTest::qWaitFor([&] { return server.accepted.size() == 1; }, waitMs));
  server.accepted[0]->dowrite("bye");
  server.accepted[0]->closeConnection();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !e; }, waitMs));
  EXPECT_EQ(c.received, "bye");
  QTest::qWait(50);  // the socket's deferred deletion runs without fault
}

TEST_F(TQXendpointTest, TCPIPaddressOpensTQXendpoints) {
  TQXlistener l(&server, QHostAddress("127.0.0.3"), 0);
  TCPIPaddress address("127.0.0.3", l.getPort(), connectionMakers().endpoints);
  recorder c;
  auto e = address.makeEndpoint(&c, 1024, 64000);
  ASSERT_TRUE(e);
  e->open();
  ASSERT_TRUE(QTest::qWaitFor([&] { return c.events.contains("connected"); }, waitMs));
  EXPECT_EQ(XJstuff::XJNbufferSendSize, 64000);
}

// Raw sockets from chosen loopback source addresses, for the limits.
std::unique_ptr<QTcpSocket> connectFrom(const QString& source, int32_t port) {
  auto s = std::make_unique<QTcpSocket>();
  s->bind(QHostAddress(source));
  s->connectToHost(QHostAddress("127.0.0.2"), static_cast<quint16>(port));
  return s;
}

TEST_F(TQXendpointTest, ConnectionLimitsRefuseTheExcessWithAReply) {
  TQXlistener l(&server, QHostAddress("127.0.0.2"), 0);
  std::vector<std::unique_ptr<QTcpSocket>> peers;
  std::vector<QByteArray> got;
  const auto connect = [&](const QString& source) {
    peers.push_back(connectFrom(source, l.getPort()));
    got.emplace_back();
  };
  // Each refused peer reads the refusal, which every sender takes for a busy peer, and closes.
  const auto refusedSoFar = [&] {
    int refused = 0;
    for (size_t i = 0; i < peers.size(); ++i) {
      got[i] += peers[i]->readAll();
      if (got[i] != "- too many connections\r\n.\r\n") continue;
      ++refused;
      peers[i]->disconnectFromHost();
    }
    return refused;
  };
  const auto closedAtLimit = [&] { return log.lines().filter("too many connections").size(); };

  l.setWaitLimit(std::chrono::milliseconds(1500));
  for (int i = 0; i < 11; ++i) connect("127.0.0.11");
  // Five from one address are taken and five more wait; the eleventh finds no room to wait.
  ASSERT_TRUE(QTest::qWaitFor([&] { return refusedSoFar() == 1; }, waitMs));
  EXPECT_EQ(server.accepted.size(), 5u);
  EXPECT_EQ(l.waitingCount(), 5);
  // No slot frees up: the waiting ones are refused once they have waited their time.
  ASSERT_TRUE(QTest::qWaitFor([&] { return refusedSoFar() == 6; }, waitMs));
  EXPECT_EQ(l.waitingCount(), 0);
  EXPECT_EQ(server.accepted.size(), 5u);
  EXPECT_EQ(closedAtLimit(), 6);
  // 60 more from twelve other addresses: 64 in all are taken, and one more that says something
  // is not refused: it takes the slot of the oldest of those that have shown nothing since they
  // came.
  for (int a = 12; a < 24; ++a)
    for (int i = 0; i < 5; ++i) connect(QString("127.0.0.%1").arg(a));
  peers.back()->write("ping");
  ASSERT_TRUE(QTest::qWaitFor([&] { return server.accepted.size() == 65; }, waitMs));
  EXPECT_EQ(l.connectedCount(), 64);
  EXPECT_EQ(server.recorders[0]->events, QStringList{"error 103"});
  EXPECT_EQ(refusedSoFar(), 6);
  EXPECT_EQ(closedAtLimit(), 7);
  EXPECT_EQ(log.lines()
                .filter("closed the one from 127.0.0.11, which made the least progress, "
                        "for one from 127.0.0.23")
                .size(),
            1);
  // The refused connections end once their peers have closed.
  EXPECT_TRUE(QTest::qWaitFor([&] { return l.refusingCount() == 0; }, waitMs));

  // A slot that frees up is taken by the next peer, and nobody is closed for it.
  server.accepted[1]->abortConnection();
  connect("127.0.0.30");
  ASSERT_TRUE(QTest::qWaitFor([&] { return server.accepted.size() == 66; }, waitMs));
  EXPECT_EQ(closedAtLimit(), 7);
}

// A connection the kernel completes before the listener takes it, as when a peer calls a program
// that is still busy; -1 when it could not be made.
int kernelConnect(const char* source, int32_t port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return -1;
  sockaddr_in from{};
  from.sin_family = AF_INET;
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(static_cast<uint16_t>(port));
  if (::inet_pton(AF_INET, source, &from.sin_addr) != 1 ||
      ::inet_pton(AF_INET, "127.0.0.2", &to.sin_addr) != 1 ||
      ::bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0 ||
      ::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// What has arrived on `fd` so far, without waiting.
QByteArray readSoFar(int fd) {
  char buffer[256];
  const ssize_t n = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
  return n > 0 ? QByteArray(buffer, static_cast<qsizetype>(n)) : QByteArray();
}

// The indexes of the accepted connections that have ended.
QList<int> endedConnections(const acceptor& a) {
  QList<int> which;
  for (int i = 0; i < int(a.recorders.size()); ++i)
    if (a.recorders[i]->ended()) which << i;
  return which;
}

// Which connection gives up its slot when every one is taken: one of the address that holds the
// most, the least progressed first (no opener, then the lowest rate, then the oldest); never one
// whose bytes wait for us, nor one that has only just come. One whose peer has sent no opener for
// a second is taken at once.
TEST_F(TQXendpointTest, ANewcomerTakesTheSlotOfTheConnectionThatMadeTheLeastProgress) {
  TQXlistener l(&server, QHostAddress("127.0.0.2"), 0);
  std::vector<std::unique_ptr<QTcpSocket>> peers;
  for (int i = 0; i < TQXlistener::MaximumSocketsConnected; ++i) {
    peers.push_back(connectFrom(QString("127.0.0.%1").arg(11 + i / 5), l.getPort()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.accepted.size() == size_t(i + 1); }, waitMs));
  }
  // 0 shows nothing; 1 sends what we leave unread; 2 has its opener read; 3 sends 100 bytes and
  // every later one a byte.
  server.recorders[1]->readData = false;
  server.accepted[2]->openerComplete();
  for (size_t i = 1; i < peers.size(); ++i)
    if (i != 2) peers[i]->write(QByteArray(i == 3 ? 100 : 1, 'x'));
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        return server.accepted[1]->getAvailableDataLength() == 1 &&
               server.recorders[63]->received.size() == 1;
      },
      waitMs));
  const auto ended = [&] { return endedConnections(server); };
  QTest::qWait(int(TQXlistener::evictionGrace.count()) + 100);
  // A newcomer that says nothing has no claim on a slot: it waits.
  peers.push_back(connectFrom("127.0.0.40", l.getPort()));
  ASSERT_TRUE(QTest::qWaitFor([&] { return l.waitingCount() == 1; }, waitMs));
  QTest::qWait(200);
  EXPECT_EQ(server.accepted.size(), 64u);
  EXPECT_TRUE(ended().isEmpty());
  peers.back()->write("ping");
  ASSERT_TRUE(QTest::qWaitFor([&] { return server.accepted.size() == 65; }, waitMs));
  EXPECT_EQ(ended(), QList<int>{0});
  // 127.0.0.11 holds four now: the next takes the slot of the next address that holds five.
  peers.push_back(connectFrom("127.0.0.41", l.getPort()));
  peers.back()->write("ping");
  ASSERT_TRUE(QTest::qWaitFor([&] { return server.accepted.size() == 66; }, waitMs));
  EXPECT_EQ(ended(), (QList<int>{0, 5}));
  EXPECT_EQ(l.connectedCount(), 64);
}

// Connections that go on at a pace hold no slot against an address that holds fewer: with every
// slot taken by connections past their opener that have just made progress, a newcomer takes the
// slot of the least progressed of the address holding the most, never one of its own address's,
// and it is not refused. A call from the address whose connection was closed for it waits.
TEST_F(TQXendpointTest, EveryAddressHasItsShareOfTheSlotsWhateverTheirRate) {
  struct layout {
    const char* what;
    QString (*source)(int);
    QString newcomer;
    int least;  // the connection that made the least progress at the addresses holding the most
    int decoy;  // one that made less but is not taken: its address holds fewer, or its bytes
                // wait for us
    bool decoyUnread;
  };
  const std::vector<layout> layouts = {
      {"64 from 13 addresses", [](int i) { return QString("127.0.0.%1").arg(11 + i / 5); },
       "127.0.0.23", 7, 62, false},
      {"64 from 64 addresses", [](int i) { return QString("127.0.1.%1").arg(1 + i); }, "127.0.2.1",
       7, 62, true},
  };
  for (const layout& c : layouts) {
    SCOPED_TRACE(c.what);
    acceptor here;
    TQXlistener l(&here, QHostAddress("127.0.0.2"), 0);
    const std::chrono::milliseconds wait(1000);
    l.setWaitLimit(wait);
    std::vector<std::unique_ptr<QTcpSocket>> peers;
    for (int i = 0; i < TQXlistener::MaximumSocketsConnected; ++i) {
      peers.push_back(connectFrom(c.source(i), l.getPort()));
      ASSERT_TRUE(QTest::qWaitFor([&] { return here.accepted.size() == size_t(i + 1); }, waitMs));
      here.accepted[i]->openerComplete();
    }
    here.recorders[c.decoy]->readData = !c.decoyUnread;
    for (int i = 0; i < int(peers.size()); ++i)
      peers[i]->write(QByteArray(i == c.decoy ? 1 : i == c.least ? 10 : 1000, 'x'));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
          qsizetype got = 0;
          for (const auto& e : here.accepted) got += e->getAvailableDataLength();
          for (const auto& r : here.recorders) got += r->received.size();
          return got == 1 + 10 + 1000 * (TQXlistener::MaximumSocketsConnected - 2);
        },
        waitMs));
    const auto ended = [&] { return endedConnections(here); };
    // Every one has held its slot longer than a whole wait, none at a LAN's pace: the newcomer
    // takes one at once.
    QTest::qWait(int(wait.count()) + 100);
    QElapsedTimer sinceClosure;  // started before it, so never shorter than the time since
    sinceClosure.start();
    peers.push_back(connectFrom(c.newcomer, l.getPort()));
    peers.back()->write("ping");
    ASSERT_TRUE(QTest::qWaitFor([&] { return here.accepted.size() == 65; }, waitMs));
    EXPECT_EQ(ended(), QList<int>{c.least});
    EXPECT_TRUE(QTest::qWaitFor([&] { return here.recorders[64]->received == "ping"; }, waitMs));
    // Its peer comes straight back: it waits its turn rather than close another at once, for as
    // long as a wait, and then takes a slot rather than be refused. (Timed from before the
    // closure: a busy machine may hold the test back for any time, never the slot sooner.)
    const QString takenFrom = c.source(c.least);
    peers.push_back(connectFrom(takenFrom, l.getPort()));
    peers.back()->write("ping");
    ASSERT_TRUE(QTest::qWaitFor([&] { return here.accepted.size() == 66; }, waitMs));
    EXPECT_GE(sinceClosure.elapsed(), wait.count());
    EXPECT_EQ(ended().size(), 2);
    EXPECT_EQ(peers.back()->readAll(), QByteArray());
    EXPECT_EQ(l.connectedCount(), 64);
  }
}

// At an office's start every slot may be taken while calls keep coming, and slots free up within
// moments: a newcomer waits for one, and takes another's only when its wait would otherwise end
// in a refusal.
TEST_F(TQXendpointTest, ANewcomerWaitsAndTakesASlotOnlyWhenItsWaitWouldEndInARefusal) {
  TQXlistener l(&server, QHostAddress("127.0.0.2"), 0);
  // Longer than anything here takes, however busy the machine, until the last newcomer: none
  // of the connections holding the slots has held its slot longer than a whole wait before.
  l.setWaitLimit(std::chrono::milliseconds(waitMs));
  std::vector<std::unique_ptr<QTcpSocket>> peers;
  for (int i = 0; i < TQXlistener::MaximumSocketsConnected; ++i) {
    peers.push_back(connectFrom(QString("127.0.0.%1").arg(11 + i / 2), l.getPort()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.accepted.size() == size_t(i + 1); }, waitMs));
    server.accepted[i]->openerComplete();
  }
  const auto closedAtLimit = [&] { return log.lines().filter("made the least progress").size(); };
  QTest::qWait(int(TQXlistener::evictionGrace.count()) + 100);
  // One that shows nothing came first.
  peers.push_back(connectFrom("127.0.0.59", l.getPort()));
  ASSERT_TRUE(QTest::qWaitFor([&] { return l.waitingCount() == 1; }, waitMs));
  peers.push_back(connectFrom("127.0.0.60", l.getPort()));
  peers.back()->write("ping");
  ASSERT_TRUE(QTest::qWaitFor([&] { return l.waitingCount() == 2; }, waitMs));
  QTest::qWait(300);
  EXPECT_EQ(server.accepted.size(), 64u);
  EXPECT_EQ(closedAtLimit(), 0);
  // A slot frees up as another call comes: the newcomer that has sent something has it, and
  // nobody was closed for it.
  server.accepted[3]->abortConnection();
  const int late = kernelConnect("127.0.0.58", l.getPort());
  ASSERT_GE(late, 0);
  ASSERT_TRUE(QTest::qWaitFor([&] { return server.accepted.size() == 65; }, waitMs));
  EXPECT_TRUE(QTest::qWaitFor([&] { return server.recorders[64]->received == "ping"; }, waitMs));
  EXPECT_EQ(l.waitingCount(), 2);
  EXPECT_EQ(closedAtLimit(), 0);
  // None frees up: the next takes a slot rather than be refused.
  l.setWaitLimit(std::chrono::milliseconds(2000));
  peers.push_back(connectFrom("127.0.0.61", l.getPort()));
  peers.back()->write("ping");
  ASSERT_TRUE(QTest::qWaitFor([&] { return server.accepted.size() == 66; }, waitMs));
  EXPECT_EQ(closedAtLimit(), 1);
  EXPECT_TRUE(QTest::qWaitFor([&] { return server.recorders[65]->received == "ping"; }, waitMs));
  EXPECT_EQ(peers.back()->readAll(), QByteArray());
  EXPECT_EQ(l.connectedCount(), 64);
  ::close(late);
}

// Reads and drops what arrives, as a receiver streaming a bundle to disk does.
struct drain : endpointClient {
  qint64 taken = 0;
  bool ended = false;
  void endpointDisconnected(endpoint&) override { ended = true; }
  void endpointError(endpoint&, int32_t) override { ended = true; }
  void endpointSendComplete(endpoint&) override {}
  void endpointDataAvailable(endpoint& e) override { taken += e.ReadAll().size(); }
  void endpointConnected(endpoint&) override {}
  void endpointSendProgress(int32_t, int32_t) override {}
};

// Before a newcomer's wait is over, only a connection that holds its slot idle gives it up: a
// trickle, never a transfer going at a LAN's pace, however long it has held its slot (its sender
// would send it all again), nor one already answered. At the end of the wait the share by
// address decides, as ever: the least progressed gives up its slot, and then the fast one.
TEST_F(TQXendpointTest, BeforeANewcomersWaitIsOverOnlyAConnectionSlowerThanALANGivesUpItsSlot) {
  acceptor here;
  TQXlistener l(&here, QHostAddress("127.0.0.2"), 0);
  const std::chrono::milliseconds wait(1500);
  l.setWaitLimit(wait);
  const auto source = [](int i) { return QString("127.0.1.%1").arg(1 + i); };
  constexpr int fast = 61, answered = 62, trickle = 63;
  std::vector<std::unique_ptr<QTcpSocket>> peers;
  for (int i = 0; i < TQXlistener::MaximumSocketsConnected; ++i) {
    peers.push_back(connectFrom(source(i), l.getPort()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return here.accepted.size() == size_t(i + 1); }, waitMs));
    here.accepted[i]->openerComplete();
    // The others' bytes wait for us: they never give up their slots.
    here.recorders[i]->readData = i >= fast;
  }
  drain transfer;
  here.accepted[fast]->setClient(&transfer);
  for (int i = 0; i < fast; ++i) peers[i]->write("x");
  peers[answered]->write("ping");
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return here.recorders[answered]->received == "ping"; }, waitMs));
  here.accepted[answered]->dowrite("+\r\n.\r\n");
  here.accepted[answered]->flushOutput();
  // Megabytes a second on one, ten bytes a tenth of a second on another, all along.
  QTimer pace;
  pace.setInterval(25);
  int ticks = 0;
  QObject::connect(&pace, &QTimer::timeout, [&] {
    const auto open = [&](int i) { return peers[i]->state() == QAbstractSocket::ConnectedState; };
    if (open(fast) && peers[fast]->bytesToWrite() < 256 * 1024)
      peers[fast]->write(QByteArray(64 * 1024, 'f'));
    if (++ticks % 4 == 0 && open(trickle)) peers[trickle]->write(QByteArray(10, 't'));
  });
  pace.start();
  // Every one has held its slot longer than a whole wait.
  QTest::qWait(int(wait.count()) + 200);
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return here.accepted[0]->getAvailableDataLength() == 1; }, waitMs));
  ASSERT_GT(transfer.taken, qint64(TQXlistener::lanBytesPerSecond));
  ASSERT_TRUE(endedConnections(here).isEmpty());

  // Newcomers' bytes wait for us too, so that only the three above are in question.
  here.readData = false;
  const auto newcomer = [&](const QString& from) {
    peers.push_back(connectFrom(from, l.getPort()));
    peers.back()->write("ping");
  };
  // Whether each closure was made before or at the end of a newcomer's wait is told by its log
  // line, and timed from before the newcomer came: a busy machine may hold the test back for any
  // time, never a closure sooner.
  const auto closures = [&] { return log.lines().filter("made the least progress"); };
  QElapsedTimer waited;
  waited.start();
  newcomer("127.0.2.1");
  ASSERT_TRUE(QTest::qWaitFor([&] { return here.accepted.size() == 65; }, waitMs));
  ASSERT_EQ(closures().size(), 1);
  EXPECT_FALSE(closures().last().contains("wait over")) << closures().last().toStdString();
  EXPECT_EQ(endedConnections(here), QList<int>{trickle});

  // Neither the fast transfer nor the answered one gives way before the next one's wait is over.
  waited.restart();
  newcomer("127.0.2.2");
  ASSERT_TRUE(QTest::qWaitFor([&] { return here.accepted.size() == 66; }, waitMs));
  EXPECT_GE(waited.elapsed(), wait.count() - 100);
  ASSERT_EQ(closures().size(), 2);
  EXPECT_TRUE(closures().last().contains("wait over")) << closures().last().toStdString();
  EXPECT_EQ(endedConnections(here), (QList<int>{answered, trickle}));
  EXPECT_FALSE(transfer.ended);

  // Nor at the third's; at the end of its wait the transfer gives up its slot too.
  waited.restart();
  newcomer("127.0.2.3");
  ASSERT_TRUE(QTest::qWaitFor([&] { return here.accepted.size() == 67; }, waitMs));
  EXPECT_GE(waited.elapsed(), wait.count() - 100);
  ASSERT_EQ(closures().size(), 3);
  EXPECT_TRUE(closures().last().contains("wait over")) << closures().last().toStdString();
  EXPECT_TRUE(transfer.ended);
  EXPECT_EQ(l.connectedCount(), 64);
  pace.stop();
}

TEST_F(TQXendpointTest, CallsBeyondTheLimitsWaitForASlotInsteadOfBeingRefused) {
  struct burst {
    const char* what;
    bool earlierGivenUp;  // the peer gave up its first five calls before we saw them
  };
  for (const burst& b : {burst{"calls given up while we were busy", true},
                         burst{"six calls at once, one ends", false}}) {
    SCOPED_TRACE(b.what);
    acceptor here;
    TQXlistener l(&here, QHostAddress("127.0.0.2"), 0);
    std::vector<int> fds;
    // All six are in the kernel's queue before the listener takes the first.
    for (int i = 0; i < 6; ++i) {
      fds.push_back(kernelConnect("127.0.0.11", l.getPort()));
      ASSERT_GE(fds.back(), 0);
      const QByteArray ping = "ping " + QByteArray::number(i);
      ASSERT_EQ(::send(fds.back(), ping.constData(), ping.size(), 0), ping.size());
      if (b.earlierGivenUp && i < 5) ::close(fds.back());
    }
    if (!b.earlierGivenUp) {
      ASSERT_TRUE(QTest::qWaitFor([&] { return here.accepted.size() == 5; }, waitMs));
      EXPECT_EQ(l.waitingCount(), 1);
      QTest::qWait(100);
      EXPECT_EQ(here.accepted.size(), 5u);  // still waiting: no slot is free
      here.accepted[2]->closeConnection();
    }
    // The sixth gets a slot, with what it sent while it waited, and hears no refusal.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return here.accepted.size() == 6 && here.recorders[5]->received == "ping 5"; },
        waitMs));
    EXPECT_EQ(l.waitingCount(), 0);
    EXPECT_EQ(readSoFar(fds[5]), QByteArray());
    EXPECT_TRUE(log.lines().filter("too many connections").isEmpty());
    for (size_t i = b.earlierGivenUp ? 5 : 0; i < fds.size(); ++i) ::close(fds[i]);
  }
}

// Every peer of a large office answers a new peer's hello within moments, while that peer is
// still busy starting: all of an office of 250's answers, in the kernel's queue together, find
// room to wait and are taken as slots free up, and none is refused.
TEST_F(TQXendpointTest, AnOfficesAnswersToOneHelloAllWaitForASlot) {
  acceptor here;
  here.openerOnData = true;
  TQXlistener l(&here, QHostAddress("127.0.0.2"), 0);
  l.setWaitLimit(std::chrono::milliseconds(3 * waitMs));
  constexpr int callers = 62, callsEach = 4;  // 248 calls
  std::vector<int> fds;
  for (int a = 0; a < callers; ++a)
    for (int i = 0; i < callsEach; ++i) {
      const QByteArray source = "127.0.1." + QByteArray::number(a + 1);
      fds.push_back(kernelConnect(source.constData(), l.getPort()));
      ASSERT_GE(fds.back(), 0);
      ASSERT_EQ(::send(fds.back(), "ping", 4, 0), 4);
    }
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return here.accepted.size() == size_t(TQXlistener::MaximumSocketsConnected); },
      waitMs));
  EXPECT_EQ(l.waitingCount(), callers * callsEach - TQXlistener::MaximumSocketsConnected);
  // The program serves its calls one after another; each one it ends frees a slot.
  size_t served = 0;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        for (; served < here.accepted.size(); ++served) here.accepted[served]->abortConnection();
        return served == fds.size();
      },
      3 * waitMs));
  EXPECT_EQ(l.waitingCount(), 0);
  EXPECT_TRUE(log.lines().filter("too many connections").isEmpty());
  for (int fd : fds) EXPECT_EQ(readSoFar(fd), QByteArray());
  for (int fd : fds) ::close(fd);
}

TEST_F(TQXendpointTest, APeerThatOutrunsTheReaderIsHeldBackNotBuffered) {
  TQXlistener l(&server, QHostAddress("127.0.0.2"), 0);
  auto flood = connectFrom("127.0.0.11", l.getPort());
  ASSERT_TRUE(QTest::qWaitFor([&] { return server.accepted.size() == 1; }, waitMs));
  server.recorders[0]->readData = false;
  const QByteArray block(64 * 1024, 'x');
  for (int i = 0; i < 128; ++i) flood->write(block);  // 8 MiB, more than the socket buffers
  endpoint& e = *server.accepted[0];
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return e.getAvailableDataLength() >= TQXendpoint::readBufferLimit; }, waitMs));
  QTest::qWait(100);
  EXPECT_EQ(e.getAvailableDataLength(), TQXendpoint::readBufferLimit);
  EXPECT_GT(flood->bytesToWrite(), 0);  // the rest waits on the peer's side

  // Reading frees room and the rest flows on.
  qint64 total = 0;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        total += e.ReadAll().size();
        return total == 128 * block.size();
      },
      waitMs));
}

// Progress is a rate that any peer on a LAN exceeds: a byte now and then is none.
TEST_F(TQXendpointTest, AnAcceptedConnectionWithoutProgressIsClosed) {
  TQXlistener l(&server, QHostAddress("127.0.0.2"), 0);
  l.setIdleLimit(std::chrono::milliseconds(300));
  struct pace {
    const char* source;
    qsizetype bytesPer50ms;
    bool keptOpen;
  };
  const std::vector<pace> paces = {
      {"127.0.0.11", 0, false},   // silent
      {"127.0.0.12", 1, false},   // a trickle: 20 bytes a second
      {"127.0.0.13", 500, true},  // 10 KB a second
  };
  std::vector<std::unique_ptr<QTcpSocket>> peers;
  for (const pace& p : paces) peers.push_back(connectFrom(p.source, l.getPort()));
  ASSERT_TRUE(QTest::qWaitFor([&] { return server.accepted.size() == paces.size(); }, waitMs));
  for (int i = 0; i < 16; ++i) {
    for (size_t k = 0; k < paces.size(); ++k)
      if (paces[k].bytesPer50ms > 0) peers[k]->write(QByteArray(paces[k].bytesPer50ms, 'x'));
    QTest::qWait(50);
  }
  for (size_t k = 0; k < paces.size(); ++k) {
    SCOPED_TRACE(paces[k].source);
    const auto& events = server.recorders[k]->events;
    EXPECT_EQ(server.recorders[k]->ended(), !paces[k].keptOpen);
    if (!paces[k].keptOpen) {
      EXPECT_EQ(events.last(), "error 103");
      EXPECT_EQ(log.lines()
                    .filter(QString("no progress from %1 for 0 s; closed").arg(paces[k].source))
                    .size(),
                1);
      EXPECT_TRUE(QTest::qWaitFor(
          [&] { return peers[k]->state() == QAbstractSocket::UnconnectedState; }, waitMs));
    }
  }
}

// A connection must deliver its opener within the limit, whatever else it sends or not.
TEST_F(TQXendpointTest, AnAcceptedConnectionWithoutItsOpenerInTimeIsClosed) {
  TQXlistener l(&server, QHostAddress("127.0.0.2"), 0);
  l.setOpenerLimit(std::chrono::milliseconds(300));
  auto silent = connectFrom("127.0.0.11", l.getPort());
  auto chatty = connectFrom("127.0.0.12", l.getPort());  // bytes, never an opener
  auto peer = connectFrom("127.0.0.13", l.getPort());
  ASSERT_TRUE(QTest::qWaitFor([&] { return server.accepted.size() == 3; }, waitMs));
  server.recorders[2]->openerOnData = true;
  peer->write("opener");
  for (int i = 0; i < 12; ++i) {
    chatty->write(QByteArray(500, 'x'));
    QTest::qWait(50);
  }
  EXPECT_EQ(server.recorders[0]->events, QStringList{"error 103"});
  EXPECT_EQ(server.recorders[1]->events.last(), "error 103");
  EXPECT_FALSE(server.recorders[2]->ended());
  EXPECT_EQ(log.lines().filter("no opener from 127.0.0.11 within 0 s; closed").size(), 1);
  EXPECT_EQ(log.lines().filter("no opener from 127.0.0.12 within 0 s; closed").size(), 1);
}

TEST_F(TQXendpointTest, ListeningErrorsReachTheClientWithTheListener) {
  TQXlistener first(&server, QHostAddress("127.0.0.2"), 0);
  acceptor other;
  TQXlistener second(&other, QHostAddress("127.0.0.2"), first.getPort());
  EXPECT_FALSE(second.isListening());
  ASSERT_TRUE(QTest::qWaitFor([&] { return !other.errors.isEmpty(); }, waitMs));
  EXPECT_EQ(other.errors, QList<int32_t>{105});
  EXPECT_EQ(other.errorSource, &second);
  EXPECT_TRUE(logged("TQXlistener\terror: 105"));
  EXPECT_EQ(second.getLocalIPaddress(), "");

  // Once the port is free, a restart through the starter hook listens again.
  const int32_t port = first.getPort();
  first.stop();
  second.starterGo();
  EXPECT_TRUE(second.isListening());
  EXPECT_EQ(second.getPort(), port);
  second.starterGo();  // already listening: listens again
  EXPECT_TRUE(second.isListening());
}

}  // namespace
}  // namespace quillet
