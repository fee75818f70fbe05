// The answers to hellos on a hand-driven clock, with pings that end when the test says.
#include <gtest/gtest.h>

#include <QSet>
#include <QStringList>
#include <map>

#include "core/fakeTickClock.h"
#include "core/testApplication.h"
#include "transport/XJconn.h"
#include "transport/helloAnswerer.h"

namespace quillet {
namespace {

class fakeAnswer : public XJconn {
 public:
  explicit fakeAnswer(QString to) : XJconn(QString()), address(std::move(to)) {}
  QString address;

 protected:
  void leaveQueue() override {}
};

class helloAnswererTest : public ::testing::Test {
 protected:
  // A node whose own hello has gone out, unless a test starts it afresh (clear).
  helloAnswererTest() {
    testApplication();
    answerer.ownHelloSent();
  }

  static QString peer(int i) { return QStringLiteral("10.0.%1.%2").arg(i / 250).arg(i % 250 + 1); }

  // Moves the clock in steps of one tick, letting the answerer act at each; the pings it sent.
  QStringList after(double seconds) {
    QStringList sent;
    for (int64_t t = 0; t < int64_t(seconds * tickClock::perSecond); ++t) {
      clock.now += 1;
      const auto before = sends.size();
      answerer.runDue();
      for (auto i = before; i < sends.size(); ++i) sent << sends[i].address;
    }
    return sent;
  }
  // Ends every ping still open, as answered.
  void endAll() {
    for (auto& conn : open) {
      conn->deQueue();
      answerer.ended(conn.get());
    }
    open.clear();
  }

  struct sendAt {
    QString address;
    int64_t tick;
  };
  fakeTickClock clock;
  std::vector<sendAt> sends;
  std::vector<std::shared_ptr<fakeAnswer>> open;
  bool endAtOnce = false;
  helloAnswerer answerer{[this](const QString& address) -> std::shared_ptr<XJconn> {
                           sends.push_back({address, clock.now});
                           auto conn = std::make_shared<fakeAnswer>(address);
                           if (endAtOnce) {
                             conn->deQueue();  // refused inside its making
                             answerer.ended(conn.get());
                             return conn;
                           }
                           open.push_back(conn);
                           return conn;
                         },
                         clock};
};

// A whole office that this peer has heard from says hello again at once: every peer is answered
// once, none is lost, the answers leave evenly over the whole window rather than together, and
// no more than the bound are ever on their way at once.
TEST_F(helloAnswererTest, AnOfficesHellosAreAnsweredOnceEachSpreadOverTheWindowWithinTheBound) {
  constexpr int peers = 249;
  for (int i = 0; i < peers; ++i) answerer.hello(peer(i));
  for (int step = 0; step < 1000 && (answerer.waiting() > 0 || !open.empty()); ++step) {
    after(0.1);
    endAll();
  }
  ASSERT_EQ(sends.size(), size_t(peers));
  sends.clear();
  clock.advanceSeconds(11);

  const int64_t start = clock.now;
  for (int i = 0; i < peers; ++i) answerer.hello(peer(i));
  for (int i = 0; i < peers; i += 3) answerer.hello(peer(i));  // heard twice: answered once
  const int64_t window = answerer.windowMs();
  EXPECT_EQ(window, (peers - helloAnswerer::heardFreely) * answerer.spreadPerPeer.count());
  EXPECT_EQ(answerer.waiting(), peers);
  for (int step = 0; step < 2000 && (answerer.waiting() > 0 || !open.empty()); ++step) {
    after(1.0 / tickClock::perSecond);
    EXPECT_LE(answerer.inFlight(), helloAnswerer::maxInFlight);
    if (step % 2 == 1) endAll();  // each ping takes a couple of ticks to come back
  }
  ASSERT_EQ(sends.size(), size_t(peers));
  QSet<QString> answered;
  for (const auto& s : sends) answered.insert(s.address);
  EXPECT_EQ(answered.size(), peers);

  const int64_t windowTicks = tickClock::fromMilliseconds(window);
  constexpr int64_t bucketTicks = tickClock::perSecond / 10;
  std::map<int64_t, int> perBucket;
  for (const auto& s : sends) ++perBucket[(s.tick - start) / bucketTicks];
  EXPECT_GT(sends.back().tick - start, windowTicks * 8 / 10) << "answers bunched together";
  EXPECT_LE(sends.back().tick - start, windowTicks + 2) << "answers later than the window";
  const double mean = double(peers) * bucketTicks / double(windowTicks);
  for (const auto& [bucket, count] : perBucket)
    EXPECT_LT(count, 2.5 * mean) << "too many answers in 100 ms from " << bucket;
}

// The bound holds even when every answer falls due at once; the rest wait, in order, for places.
TEST_F(helloAnswererTest, AnswersDueTogetherWaitForPlacesAndNoneIsLost) {
  answerer.pick = [](int64_t) { return 0; };
  constexpr int hellos = 2 * helloAnswerer::maxInFlight + 8;
  for (int i = 0; i < hellos; ++i) answerer.hello(peer(i));
  EXPECT_EQ(after(0.1).size(), helloAnswerer::maxInFlight);
  EXPECT_TRUE(after(1).isEmpty()) << "sent past the bound";
  endAll();
  EXPECT_EQ(after(0.1).size(), helloAnswerer::maxInFlight);
  endAll();
  EXPECT_EQ(after(0.1).size(), hellos - 2 * helloAnswerer::maxInFlight);
  endAll();
  EXPECT_EQ(answerer.waiting(), 0);
  EXPECT_EQ(sends.size(), size_t(hellos));

  // Pings that end inside their making hold no place.
  endAtOnce = true;
  for (int i = 0; i < 40; ++i) answerer.hello(peer(100 + i));
  EXPECT_EQ(after(0.1).size(), 40);
  EXPECT_EQ(answerer.inFlight(), 0);
}

TEST_F(helloAnswererTest, WhatIsAnsweredAgainAndWhatIsDropped) {
  answerer.pick = [](int64_t window) { return window; };
  answerer.hello("10.0.0.2");
  answerer.hello("10.0.0.3");
  answerer.forget("10.0.0.3");  // said bye while its answer waited
  EXPECT_EQ(after(1), QStringList{"10.0.0.2"});
  answerer.hello("10.0.0.2");  // its answer is still on its way
  EXPECT_TRUE(after(1).isEmpty());
  endAll();
  answerer.hello("10.0.0.2");  // a later hello is answered again
  EXPECT_EQ(after(1), QStringList{"10.0.0.2"});

  // A small office is answered at once; beyond it the window follows the peers heard from
  // lately, up to its bound, and shrinks as they age.
  EXPECT_EQ(answerer.windowMs(), 0);
  for (int i = 0; i < helloAnswerer::heardFreely + 10; ++i) answerer.hello(peer(i));
  EXPECT_EQ(answerer.windowMs(), 10 * answerer.spreadPerPeer.count());
  clock.advanceSeconds(31);
  EXPECT_EQ(answerer.windowMs(), 0);
  for (int i = 0; i < 1000; ++i) answerer.hello(peer(i));
  EXPECT_EQ(answerer.windowMs(), answerer.maxWindow.count());
  answerer.clear();
  EXPECT_EQ(answerer.waiting(), 0);
  EXPECT_TRUE(after(10).isEmpty());
}

// Hellos heard before our own went out wait the grace, counted from our hello: those peers
// answer ours, and their ping drops our answer, so a pair that heard each other meets over one
// connection. One whose ping does not come is still answered; hellos heard after ours are
// answered in the window (at once in a small office), as are those of a later round.
TEST_F(helloAnswererTest, HellosHeardBeforeOursWaitForTheirPeersPings) {
  answerer.clear();  // a node starting: our hello has not gone out yet
  const double grace = double(answerer.heardFirstGrace.count()) / 1000;
  answerer.hello("10.0.0.2");
  answerer.hello("10.0.0.3");
  EXPECT_TRUE(after(1).isEmpty()) << "answered before our hello went out";
  answerer.ownHelloSent();
  answerer.hello("10.0.0.4");
  EXPECT_EQ(after(0.1), QStringList{"10.0.0.4"});
  answerer.forget("10.0.0.2");  // its ping answered ours
  EXPECT_TRUE(after(grace - 0.5).isEmpty());
  EXPECT_EQ(after(1), QStringList{"10.0.0.3"});
  EXPECT_EQ(answerer.waiting(), 0);
  endAll();

  // Without our hello for a while, held answers still go.
  answerer.clear();
  answerer.hello("10.0.0.5");
  EXPECT_TRUE(after(grace - 0.5).isEmpty());
  EXPECT_EQ(after(1), QStringList{"10.0.0.5"});
}

}  // namespace
}  // namespace quillet
