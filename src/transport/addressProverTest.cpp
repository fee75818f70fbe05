// The proving pings on a hand-driven clock, with pings that end when the test says.
#include <gtest/gtest.h>

#include <QSet>
#include <QStringList>
#include <functional>
#include <utility>
#include <vector>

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

  // Moves the clock on, lets the pings on their way end as the network says, then lets the
  // prover act.
  void pass(double seconds) {
    clock.now += int64_t(seconds * tickClock::perSecond);
    settle();
    prover.runDue();
  }
  double seconds() const { return double(clock.now) / tickClock::perSecond; }
  // A ping to a reachable address is answered by the user it names, once it is `answersIn` old;
  // to another, it is refused when `refused`, else lost (it hangs until the prover aborts it).
  void settle() {
    // A ping the prover aborted is over: nothing answers it any more.
    std::erase_if(open, [](const auto& ping) { return !ping.second->isQueued(); });
    const auto pings = open;
    for (const auto& [address, conn] : pings) {
      if (reachable(address)) {
        if (seconds() - pingsTo(address).back() < answersIn - 1e-6) continue;
        proven << address;
      } else if (!refused)
        continue;
      end(address);
    }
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
  // The times (s) of the pings sent to `address`.
  std::vector<double> pingsTo(const QString& address) const {
    std::vector<double> times;
    for (const auto& [to, at] : log)
      if (to == address) times.push_back(at);
    return times;
  }
  void reset() {
    prover.clear();
    sent.clear();
    log.clear();
    open.clear();
    proven.clear();
  }

  fakeTickClock clock;
  QStringList sent;                                                  // "address name", in order
  std::vector<std::pair<QString, double>> log;                       // address, time sent (s)
  std::vector<std::pair<QString, std::shared_ptr<fakeProof>>> open;  // pings not ended yet
  QSet<QString> proven;                                              // addresses that need no proof
  std::function<bool(const QString&)> reachable = [](const QString&) { return false; };
  bool refused = false;
  double answersIn = 0;  // s
  addressProver prover{
      [this](const QString& address, const QString& name) {
        sent << address + " " + name;
        log.emplace_back(address, seconds());
        auto conn = std::make_shared<fakeProof>();
        open.emplace_back(address, conn);
        return std::static_pointer_cast<XJconn>(conn);
      },
      [this](const QString& address, const QString&) { return !proven.contains(address); }, clock};
};

// A flood of servers that never answer: never more than a few pings at once, the waiting ones
// bounded, and each address's pings spaced out while it is heard and ended once it is not. An
// honest server heard after the flood is still pinged.
TEST_F(addressProverTest, AFloodIsPingedFewAtATimeEachAddressSpacedOut) {
  for (int round = 0; round < 3; ++round)
    for (int i = 0; i < 1000; ++i) prover.prove(peer(i), QStringLiteral("fake%1").arg(i));
  EXPECT_EQ(prover.waiting(), addressProver::maxWaiting);
  prover.prove("10.9.9.9", "alpha");
  pass(0);
  EXPECT_EQ(sent.size(), addressProver::maxInFlight);
  EXPECT_EQ(prover.inFlight(), addressProver::maxInFlight);

  // Nothing answers: each ping hangs until aborted, and is tried again (behind those already
  // waiting) for three minutes.
  for (int step = 1; step <= 2 * 60 * 5; ++step) {
    pass(0.5);
    ASSERT_LE(prover.inFlight(), addressProver::maxInFlight);
    ASSERT_LE(prover.waiting(), addressProver::maxWaiting);
  }
  EXPECT_EQ(pingsTo("10.9.9.9").size(), 1u);
  QSet<QString> addresses;
  for (const auto& [address, at] : log) addresses << address;
  EXPECT_EQ(addresses.size(), addressProver::maxWaiting);
  for (const QString& address : addresses) {
    const auto times = pingsTo(address);
    for (size_t i = 1; i < times.size(); ++i)
      ASSERT_GE(times[i] - times[i - 1], 10 + 2 - 0.01) << address.toStdString();
  }
  // Three minutes after the last hello, and a minute more, the pings are over.
  EXPECT_EQ(prover.waiting(), 0);
  EXPECT_EQ(prover.deferred(), 0);
  const auto before = sent.size();
  pass(60);
  pass(60);
  EXPECT_EQ(sent.size(), before);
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
  EXPECT_EQ(prover.deferred(), 0);
  EXPECT_EQ(prover.inFlight(), 0);
}

// A member or server heard once at a new address that cannot be reached at first (a machine
// still starting, a network still settling) is proven within seconds of that address becoming
// reachable, its pings refused or lost meanwhile, and with few pings.
TEST_F(addressProverTest, AnAddressUnreachableAtFirstIsProvenWithinSecondsOfBecomingReachable) {
  struct row {
    double outage;  // s from the hello until the address is reachable
    bool refused;   // else lost
    double within;  // s after the outage by which the proof must have come
    qsizetype atMostPings;
  };
  const row rows[] = {{6, true, 2, 5}, {16, true, 4, 10}, {16, false, 2, 3}, {90, true, 23, 20}};
  const QString address = QStringLiteral("10.0.0.7");
  for (const row& r : rows) {
    SCOPED_TRACE(QStringLiteral("outage %1 s, %2")
                     .arg(r.outage)
                     .arg(r.refused ? "refused" : "lost")
                     .toStdString());
    reset();
    refused = r.refused;
    const double start = seconds();
    reachable = [&](const QString&) { return seconds() - start >= r.outage; };
    prover.prove(address, "alpha");
    while (!proven.contains(address) && seconds() - start < r.outage + 60) pass(0.1);
    ASSERT_TRUE(proven.contains(address));
    EXPECT_LE(seconds() - start - r.outage, r.within);
    EXPECT_LE(sent.size(), r.atMostPings);
    EXPECT_EQ(sent.size(), qsizetype(pingsTo(address).size()));
  }
}

// A failed proof is tried again while its peer is heard there: every few seconds at first,
// spacing out to once a minute, and no more once the peer was not heard for heardWithin. A
// request that comes while the address must wait is kept and sent when its time comes.
TEST_F(addressProverTest, AFailedProofIsTriedAgainWhileItsPeerIsHeardThere) {
  refused = true;
  const QString address = QStringLiteral("10.0.0.8");
  const double heardWithin = double(prover.heardWithin.count()) / 1000;
  const double spacing = double(prover.spacing.count()) / 1000;

  // Heard once: tried again for heardWithin, the waits growing from a few seconds to a minute.
  double start = seconds();
  prover.prove(address, "alpha");
  for (int step = 0; step < 10 * 60 * 10; ++step) pass(0.1);
  auto times = pingsTo(address);
  ASSERT_GE(times.size(), 6u);
  EXPECT_LE(times[1] - times[0], 3);
  for (size_t i = 1; i < times.size(); ++i) {
    EXPECT_GE(times[i] - times[i - 1], 2);
    EXPECT_LE(times[i] - times[i - 1], spacing + 0.5);
    if (i >= 2) {
      EXPECT_GE(times[i] - times[i - 1] + 0.2, times[i - 1] - times[i - 2]);
    }
  }
  EXPECT_LE(times.back() - start, heardWithin + spacing);
  EXPECT_LE(times.size(), 20u);

  // Heard every 10 s for ten minutes: a minute between pings in the end.
  reset();
  start = seconds();
  for (int step = 0; step < 10 * 60 * 10; ++step) {
    if (step % 100 == 0) prover.prove(address, "alpha");
    pass(0.1);
  }
  times = pingsTo(address);
  ASSERT_GE(times.size(), 8u);
  for (size_t i = times.size() - 4; i < times.size(); ++i)
    EXPECT_NEAR(times[i] - times[i - 1], spacing, 0.5);

  // Proven, the address is pinged no more however often heard; needing proof again (its entry
  // moved away meanwhile), it is pinged within seconds of being heard, not a minute later.
  reset();
  reachable = [](const QString&) { return true; };
  prover.prove(address, "alpha");
  pass(0);
  pass(0.1);
  EXPECT_TRUE(proven.contains(address));
  for (int step = 0; step < 20; ++step) {
    prover.prove(address, "alpha");
    pass(0.1);
  }
  EXPECT_EQ(sent.size(), 1);
  proven.remove(address);
  reachable = [](const QString&) { return false; };
  prover.prove(address, "alpha");
  for (int step = 0; step < 30 && sent.size() < 2; ++step) pass(0.1);
  EXPECT_EQ(sent.size(), 2);
}

// A host holds 100 addresses whose listeners take a ping and never answer, and says hello from
// each. A member the office knows, heard once from a new address, is proven there within a
// moment of the host's pings having had their time to be answered, whatever names the host
// claims (made-up servers' or two other members'); so is a server never heard of before while
// the host claims members' names.
TEST_F(addressProverTest, AHostsSilentAddressesHoldUpNoOtherNamesProof) {
  using claim = addressProver::claim;
  const double moment = double(prover.yieldAfter.count()) / 1000 + 0.5;
  struct row {
    const char* what;
    claim hostClaims;   // made-up servers' names, or members' names ("bob", "carol")
    double heardAgain;  // s after its first hellos the host says them again; 0: never
    double heardAt;     // s after the host's first hellos, the honest peer's one hello
    claim honest;       // a moved member ("dave"), or a new server ("srv")
    double within;      // s from his hello by which he is proven
  };
  const row rows[] = {
      {"made-up servers, a moved member", claim::unknownName, 0, 3, claim::provenName, 0.5},
      {"made-up servers twice, a moved member", claim::unknownName, 130, 130.1, claim::provenName,
       moment},
      {"members' names, a new server", claim::provenName, 0, 3, claim::unknownName, 0.5},
      {"members' names, a moved member", claim::provenName, 0, 3, claim::provenName, 0.5},
      {"members' names, a moved member at once", claim::provenName, 0, 0.1, claim::provenName,
       moment},
  };
  const QString honest = QStringLiteral("10.9.9.9");
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    reset();
    reachable = [&](const QString& address) { return address == honest; };
    const double start = seconds();
    const auto hostSaysHello = [&] {
      for (int i = 0; i < 100; ++i)
        prover.prove(peer(i),
                     r.hostClaims == claim::unknownName ? QStringLiteral("fake%1").arg(i)
                                                        : QString(i % 2 ? "bob" : "carol"),
                     r.hostClaims);
    };
    hostSaysHello();
    bool again = r.heardAgain > 0, heard = false;
    double heardAt = 0;
    while (!proven.contains(honest) && seconds() - start < r.heardAt + 60) {
      pass(0.1);
      if (again && seconds() - start >= r.heardAgain - 0.01) {
        hostSaysHello();
        again = false;
      }
      if (!heard && seconds() - start >= r.heardAt - 0.01) {
        prover.prove(honest, r.honest == claim::provenName ? "dave" : "srv", r.honest);
        heard = true;
        heardAt = seconds();
      }
      ASSERT_LE(prover.inFlight(), addressProver::maxInFlight);
      ASSERT_LE(prover.waiting(), addressProver::maxWaiting);
    }
    ASSERT_TRUE(proven.contains(honest));
    EXPECT_LE(seconds() - heardAt, r.within);
    EXPECT_EQ(pingsTo(honest).size(), 1u);
  }
}

// A place is given up only to one with no ping on his way, and only by a ping that had its time
// to be answered. A made-up name sent from the address where a known member waits for his proof
// changes neither whose answer counts there nor his place; a known member heard where a
// made-up name waits takes that address ahead of the made-up names.
TEST_F(addressProverTest, AKnownNameIsOwedAPlaceAndKeepsItsAddress) {
  using claim = addressProver::claim;
  const double yieldAfter = double(prover.yieldAfter.count()) / 1000;
  for (int i = 0; i < 20; ++i) prover.prove(peer(i), QStringLiteral("fake%1").arg(i));
  pass(0);
  ASSERT_EQ(prover.inFlight(), addressProver::maxInFlight);
  prover.prove("10.9.9.9", "erin");
  prover.prove("10.9.9.8", "dave", claim::provenName);
  prover.prove("10.9.9.8", "fake99");
  pass(yieldAfter - 0.1);
  EXPECT_EQ(sent.size(), addressProver::maxInFlight);
  pass(0.1);
  EXPECT_TRUE(sent.contains("10.9.9.8 dave"));
  EXPECT_EQ(prover.inFlight(), addressProver::maxInFlight);
  // Dave has his place: the unknown names keep theirs.
  pass(yieldAfter);
  EXPECT_EQ(sent.size(), addressProver::maxInFlight + 1);

  prover.prove("10.9.9.9", "erin", claim::provenName);
  end("10.9.9.8");
  pass(0);
  EXPECT_EQ(sent.size(), addressProver::maxInFlight + 2);
  EXPECT_EQ(sent.back().toStdString(), "10.9.9.9 erin");
}

// A host claims the names of many members the office knows, each from an address of its own
// whose listener takes the ping and never answers. A member heard once at his new address after
// those claims is pinged there within a moment however many names the host claims, and proven
// though he is slow to answer (slower even than a ping has before giving its place up) or his
// address is reachable only later; every claimed address is pinged too, in its turn, its pings
// spaced out.
TEST_F(addressProverTest, AHostClaimingManyMembersNamesHoldsUpNoOtherMemberWhoMoves) {
  using claim = addressProver::claim;
  const double yieldAfter = double(prover.yieldAfter.count()) / 1000;
  const double firstRetry = double(prover.firstRetry.count()) / 1000;
  const double attemptLimit = double(prover.attemptLimit.count()) / 1000;
  struct row {
    int claimed;       // names the host claims at once
    double heardAt;    // s after the host's claims, bob's one hello from his new address
    double answersIn;  // s bob takes to answer a ping
    double outage;     // s after his hello until his address is reachable
  };
  const row rows[] = {{4, 3, 0, 0},    {8, 3, 0, 0},  {16, 0.1, 0, 0}, {16, 3, 0, 0},
                      {16, 0.1, 1, 0}, {16, 3, 3, 0}, {64, 0.1, 0, 0}, {64, 3, 1, 0},
                      {16, 3, 0, 12},  {4, 3, 0, 12}, {1, 3, 0, 12}};
  const QString bob = QStringLiteral("10.9.9.9");
  for (const row& r : rows) {
    SCOPED_TRACE(QStringLiteral("%1 names claimed, bob heard at %2 s, answers in %3 s, outage %4 s")
                     .arg(r.claimed)
                     .arg(r.heardAt)
                     .arg(r.answersIn)
                     .arg(r.outage)
                     .toStdString());
    reset();
    answersIn = r.answersIn;
    const double start = seconds();
    double heardAt = -1;
    reachable = [&](const QString& address) {
      return address == bob && heardAt >= 0 && seconds() - heardAt >= r.outage - 1e-6;
    };
    for (int i = 0; i < r.claimed; ++i)
      prover.prove(peer(i), QStringLiteral("member%1").arg(i), claim::provenName);
    while (seconds() - start < r.heardAt + r.outage + r.claimed / 2.0 + 60) {
      pass(0.1);
      if (heardAt < 0 && seconds() - start >= r.heardAt - 0.01) {
        prover.prove(bob, "bob", claim::provenName);
        heardAt = seconds();
      }
      ASSERT_LE(prover.inFlight(), addressProver::maxInFlight);
      ASSERT_LE(prover.waiting(), addressProver::maxWaiting);
    }
    ASSERT_TRUE(proven.contains(bob));
    const auto bobs = pingsTo(bob);
    // Pinged within a moment of his hello. Reachable only later, he is tried again in his turn
    // among the claimed names, which hold their places as long as his.
    EXPECT_LE(bobs[0] - heardAt, yieldAfter + 0.01);
    if (r.outage == 0)
      EXPECT_EQ(bobs.size(), 1u);
    else
      EXPECT_LE(bobs.back() - heardAt - r.outage, (r.claimed + 3) / 4 * attemptLimit + yieldAfter);
    for (int i = 0; i < r.claimed; ++i) {
      const auto times = pingsTo(peer(i));
      ASSERT_FALSE(times.empty()) << i;
      EXPECT_LE(times[0] - start, r.claimed / 2.0 + r.heardAt + 2) << i;
      for (size_t k = 1; k < times.size(); ++k) ASSERT_GE(times[k] - times[k - 1], firstRetry);
    }
  }
}

}  // namespace
}  // namespace quillet
