// The proving pings on a hand-driven clock, with pings that end when the test says.
#include <gtest/gtest.h>

#include <QSet>
#include <QStringList>

#include "core/fakeTickClock.h"
#include "core/testApplication.h"
#include "transport/XJconn.h"
#include "transport/addressProver.h"

namespace quillet {
namespace {

class fakeProof : public XJconn {
 public:
  fakeProof() : XJconn(QString()) {}

 protected:
  void leaveQueue() override {}
};

class addressProverTest : public ::testing::Test {
 protected:
  addressProverTest() { testApplication(); }

  static QString peer(int i) { return QStringLiteral("10.0.%1.%2").arg(i / 250).arg(i % 250 + 1); }

  void pass(double seconds) {
    clock.now += int64_t(seconds * tickClock::perSecond);
    prover.runDue();
  }
  // Ends the ping to `address`, however it ended.
  void end(const QString& address) {
    for (auto it = open.begin(); it != open.end(); ++it)
      if (it->first == address) {
        const auto conn = it->second;
        open.erase(it);
        conn->deQueue();
        prover.ended(conn.get());
        return;
      }
  }

  fakeTickClock clock;
  QStringList sent;                                                  // "address name", in order
  std::vector<std::pair<QString, std::shared_ptr<fakeProof>>> open;  // pings not ended yet
  QSet<QString> proven;                                              // addresses that need no proof
  addressProver prover{
      [this](const QString& address, const QString& name) {
        sent << address + " " + name;
        auto conn = std::make_shared<fakeProof>();
        open.emplace_back(address, conn);
        return std::static_pointer_cast<XJconn>(conn);
      },
      [this](const QString& address, const QString&) { return !proven.contains(address); }, clock};
};

// A flood of servers that never answer: never more than a few pings at once, each address once
// a minute however often it is heard, and the waiting ones bounded. An honest server heard after
// the flood is still pinged, as soon as a place is free.
TEST_F(addressProverTest, AFloodIsPingedFewAtATimeEachAddressOnceAMinute) {
  for (int round = 0; round < 3; ++round)
    for (int i = 0; i < 1000; ++i) prover.prove(peer(i), QStringLiteral("fake%1").arg(i));
  EXPECT_EQ(prover.waiting(), addressProver::maxWaiting);
  prover.prove("10.9.9.9", "alpha");
  prover.runDue();
  EXPECT_EQ(sent.size(), addressProver::maxInFlight);
  EXPECT_EQ(prover.inFlight(), addressProver::maxInFlight);

  // Nothing answers: each ping is aborted after its limit and frees its place.
  int rounds = 0;
  while (prover.waiting() > 0 && rounds++ < 100) pass(10);
  EXPECT_EQ(sent.size(), addressProver::maxWaiting);
  EXPECT_EQ(sent.last(), "10.9.9.9 alpha");
  EXPECT_EQ(QSet<QString>(sent.begin(), sent.end()).size(), sent.size());

  // Heard again within the minute: not pinged again; after it, once more.
  pass(10);
  prover.prove("10.9.9.9", "alpha");
  pass(0);
  EXPECT_EQ(sent.size(), addressProver::maxWaiting);
  clock.now += 60 * tickClock::perSecond;
  prover.prove("10.9.9.9", "alpha");
  pass(0);
  EXPECT_EQ(sent.size(), addressProver::maxWaiting + 1);
}

// An address waiting or on its way is asked for once; one that proved itself meanwhile is not
// pinged; a place freed by an answer goes to the next waiting at once.
TEST_F(addressProverTest, EachAddressOnceAndOnlyWhileItStillNeedsProof) {
  prover.prove("10.0.0.1", "alpha");
  prover.prove("10.0.0.1", "alpha");
  prover.prove("10.0.0.2", "bob");
  proven << "10.0.0.2";
  pass(0);
  prover.prove("10.0.0.1", "alpha");
  pass(0);
  EXPECT_EQ(sent, QStringList{"10.0.0.1 alpha"});

  for (int i = 10; i < 20; ++i) prover.prove(peer(i), "s");
  pass(0);
  EXPECT_EQ(prover.inFlight(), addressProver::maxInFlight);
  const auto before = sent.size();
  end("10.0.0.1");
  pass(0);
  EXPECT_EQ(sent.size(), before + 1);
  EXPECT_EQ(prover.inFlight(), addressProver::maxInFlight);

  prover.clear();
  EXPECT_EQ(prover.waiting(), 0);
  EXPECT_EQ(prover.inFlight(), 0);
}

}  // namespace
}  // namespace quillet
