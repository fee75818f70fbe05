/*
 * Checks the scanner's pacing without real waiting, apart from the last test. The fake timer
 * writes its waits into the same event list as the fake node's pings, hellos and clearings, so one
 * list holds the order of everything. The fixture starts a scan, fires the stored action until
 * none is left, and timeline turns the waits into a running clock. Expected times therefore follow
 * from the scanner's periods alone.
 */
#include <gtest/gtest.h>

#include <QMap>
#include <QTest>

#include "core/testApplication.h"
#include "core/testLog.h"
#include "directory/XJdestinationList.h"
#include "transport/XJnetworkScanner.h"
#include "transport/fakeTransportNode.h"

namespace quillet {
namespace {

// Writes each wait into the node's events as "wait N" and runs the action only when told.
class fakeStepTimer : public scanStepTimer {
 public:
  explicit fakeStepTimer(QStringList& events) : events(events) {}
  void start(int32_t milliseconds, std::function<void()> next) override {
    events << "wait " + QString::number(milliseconds);
    action = std::move(next);
  }
  // Dropping the action is what ends the loop in runToEnd once the scan has finished.
  void stop() override { action = nullptr; }
  QStringList& events;
  std::function<void()> action;
};

class fixedTicks : public tickClock {
 public:
  // A constant clock gives each batch the number 777, which the tests look for among the
  // clearings.
  int64_t ticks() const override { return 777; }
};

class recordingScanClient : public XJnetworkScannerClient {
 public:
  void XJnetworkScannerFinished() override { heard << "finished"; }
  void XJnetworkScannerScanning() override { heard << "scanning"; }
  QStringList heard;
};

std::unique_ptr<Dictionary> addresses(const QStringList& list) {
  auto result = std::make_unique<Dictionary>();
  // The count is read before the entry goes in, so distinct addresses get the places 0, 1, 2 and
  // so on.
  for (const QString& address : list) result->set(address, int32_t(result->Count()));
  return result;
}

QStringList range(int from, int to) {
  QStringList result;
  for (int i = from; i <= to; ++i)
    result << "127.0." + QString::number(i / 250) + "." + QString::number(i % 250 + 2);
  return result;
}

class XJnetworkScannerTest : public ::testing::Test {
 protected:
  XJnetworkScanner& start(std::unique_ptr<Dictionary> ips, int32_t timeout = 2,
                          int32_t maxConnections = 50) {
    auto made = std::make_unique<fakeStepTimer>(node.events);
    // The scanner takes ownership of the timer below; this plain pointer is valid only as long as
    // that scanner lives.
    timer = made.get();
    scanner = std::make_unique<XJnetworkScanner>(node, &client, std::move(ips), timeout,
                                                 maxConnections, std::move(made), ticks);
    return *scanner;
  }
  // Fires the timer until the scan ends (at most 1000 steps); with `answering`, every ping
  // outstanding is answered before each step.
  void runToEnd(bool answering = false) {
    for (int i = 0; i < 1000 && timer->action; ++i) {
      if (answering)
        for (const QString& address : node.pings) node.answer(address);
      // Called through a copy, because the step replaces or clears the stored function while it is
      // still running.
      auto action = timer->action;
      action();
    }
    ASSERT_TRUE(scanner->isFinished());
  }
  // "T: what" for every ping and clearing, with T the milliseconds since the scan started,
  // pings of one batch folded into "T: N pings".
  QStringList timeline() const {
    QStringList result;
    int64_t now = 0;
    int pings = 0;
    auto flush = [&] {
      if (pings) result << QString::number(now) + ": " + QString::number(pings) + " pings";
      pings = 0;
    };
    for (const QString& event : node.events) {
      if (event.startsWith("ping ")) {
        ++pings;
        continue;
      }
      // Flushed before the clock moves, so that the pings carry the time at which they were sent.
      flush();
      if (event.startsWith("wait "))
        now += event.mid(5).toInt();
      else
        result << QString::number(now) + ": " + event;
    }
    flush();
    return result;
  }

  testLog log{6};
  fakeTransportNode node;
  recordingScanClient client;
  fixedTicks ticks;
  fakeStepTimer* timer = nullptr;
  // Declared last and so destroyed first, while the node, client and clock it refers to still
  // exist.
  std::unique_ptr<XJnetworkScanner> scanner;
};

// With browse and hello off and no address to ping, one call of step runs from state 1 to the
// finish.
TEST_F(XJnetworkScannerTest, NothingToWaitForEndsInsideTheConstructor) {
  node.list->addTCPIP("Bob", "", false, "linux", "5.0", "", true);  // no address: no ping
  start(nullptr);
  EXPECT_EQ(client.heard, (QStringList{"scanning", "finished"}));
  EXPECT_TRUE(scanner->isFinished());
  EXPECT_TRUE(node.events.isEmpty());  // no wait, no ping, no clearing
  EXPECT_TRUE(node.list->savePending());
  // No local address: the own peer is entered at 127.0.0.1 and the fact is told.
  EXPECT_TRUE(node.badLocalIP);
  EXPECT_EQ(node.list->getDestination("Me")->TCPIPdest.ipAddr, "127.0.0.1");
  EXPECT_TRUE(node.list->getDestination("Me")->isAvailable());
  EXPECT_TRUE(log.lines().contains("XJnetworkScanner\tscan finished"));
  // Aborting a finished scan must not tell the client a second time.
  scanner->abortScan();
  EXPECT_EQ(client.heard.size(), 2);
}

TEST_F(XJnetworkScannerTest, BrowseAndHelloThenTheEndFourSecondsLater) {
  node.bonjour = node.udp = true;
  node.localIP = "127.0.0.2";
  node.list->addTCPIP("Bob", "127.0.0.5", true, "linux", "5.0", "", true);
  start(nullptr);
  EXPECT_FALSE(node.list->getDestination("Bob")->TCPIPdest.available);  // every mark cleared
  EXPECT_FALSE(node.badLocalIP);
  EXPECT_EQ(node.list->getDestination("Me")->TCPIPdest.ipAddr, "127.0.0.2");
  // Bob answers the hello, so he is not pinged.
  node.list->addTCPIP("Bob", "127.0.0.5", true, "linux", "5.0", "", true);
  // The unavailable peers are collected in the step at 4000 ms, after both waits, so an answer
  // that came before then spares Bob the ping.
  runToEnd();
  EXPECT_EQ(timeline(), (QStringList{"0: browse", "2000: hello"}));
  EXPECT_EQ(client.heard.last(), "finished");
  int64_t total = 0;
  for (const QString& e : node.events)
    if (e.startsWith("wait ")) total += e.mid(5).toInt();
  EXPECT_EQ(total, 4000);
}

// With a timeout of 2, the polls at 1000 and 2000 let the first batch go on, the one at 3000
// clears it and the next goes out at 4000. The last batch is cleared by the finish, one step after
// the poll that finds no address left: 12000 instead of 11000.
TEST_F(XJnetworkScannerTest, BatchesOfFiftyFourSecondsApartWhenNobodyAnswers) {
  start(addresses(range(0, 119)));
  runToEnd();
  EXPECT_EQ(timeline(), (QStringList{"0: 50 pings", "3000: clear 50", "4000: 50 pings",
                                     "7000: clear 50", "8000: 20 pings", "12000: clear 20"}));
  EXPECT_EQ(node.pings, range(0, 119));
  EXPECT_EQ(node.cleared, (QList<int32_t>{777, 777, 777}));
}

// The poll at 1000 finds nothing outstanding and clears an empty batch. After the last 10 pings,
// the poll at 3000 has no address to go on with, and the scan finishes at 4000.
TEST_F(XJnetworkScannerTest, ABatchThatIsAnsweredEndsEarly) {
  start(addresses(range(0, 59)));
  runToEnd(true);
  EXPECT_EQ(timeline(),
            (QStringList{"0: 50 pings", "1000: clear 0", "2000: 10 pings", "4000: clear 0"}));
}

TEST_F(XJnetworkScannerTest, RangesFirstThenUnavailablePeersSkippingTheLocalAddress) {
  node.localIP = "127.0.0.3";
  node.list->addTCPIP("Bob", "127.0.0.4", false, "linux", "5.0", "", true);
  node.list->addTCPIP("Cy", "127.0.0.9", false, "linux", "5.0", "", true);
  auto ips = addresses({"127.0.0.2", "127.0.0.3", "127.0.0.4", "not an address"});
  start(std::move(ips), 2, 2);
  runToEnd();
  // Bob's address comes once, at its range place; the local address takes a place unpinged.
  EXPECT_EQ(node.pings, (QStringList{"127.0.0.2", "127.0.0.4", "127.0.0.9"}));
  EXPECT_EQ(timeline(),
            (QStringList{"0: 1 pings", "3000: clear 1", "4000: 2 pings", "8000: clear 2"}));
}

// The batch size of 0 is raised to 1, and a timeout of 0 gives up at the first poll, so the two
// addresses go out in two batches.
TEST_F(XJnetworkScannerTest, ABatchOfNoneStillScansEveryAddress) {
  start(addresses(range(0, 1)), 0, 0);
  runToEnd();
  EXPECT_EQ(node.pings, range(0, 1));
}

TEST_F(XJnetworkScannerTest, AbortBeforeTheFirstBatchAndDuringOne) {
  node.bonjour = true;
  start(addresses(range(0, 9)));
  scanner->abortScan();
  EXPECT_EQ(client.heard, (QStringList{"scanning", "finished"}));
  // No batch has a number yet, so nothing may be cleared: the node would take 0 for its whole
  // queue.
  EXPECT_TRUE(node.cleared.isEmpty());
  EXPECT_TRUE(node.list->savePending());
  EXPECT_FALSE(timer->action);

  node.events.clear();
  client.heard.clear();
  // Without the browse the first batch goes out inside the constructor, so this abort finds ten
  // pings outstanding.
  node.bonjour = false;
  start(addresses(range(0, 9)));
  EXPECT_EQ(node.pings.size(), 10);
  scanner->abortScan();
  EXPECT_EQ(node.cleared, QList<int32_t>{777});
  EXPECT_EQ(client.heard.last(), "finished");
}

TEST_F(XJnetworkScannerTest, TheProgramTimerPacesTheSteps) {
  // The default timer is a QTimer, which needs an application object and a running event loop to
  // fire.
  testApplication();
  XJnetworkScanner real(node, &client, addresses({"127.0.0.2"}), 0, 50);
  EXPECT_EQ(node.pings, QStringList{"127.0.0.2"});
  EXPECT_EQ(real.period(), 1000);
  EXPECT_FALSE(real.isFinished());
  // Two real waits of 1000 ms pass: the poll, which gives up at once with a timeout of 0, and the
  // step that finishes.
  EXPECT_TRUE(QTest::qWaitFor([&] { return real.isFinished(); }, kOutcomeWaitMs));
  EXPECT_EQ(client.heard, (QStringList{"scanning", "finished"}));
}

}  // namespace
}  // namespace quillet
