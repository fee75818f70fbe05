// The retries on a hand-driven clock, with connections that end when the test says.
#include <gtest/gtest.h>

#include <QStringList>
#include <cmath>

#include "core/fakeTickClock.h"
#include "core/testApplication.h"
#include "transport/XJconn.h"
#include "transport/pingRetrier.h"

namespace quillet {
namespace {

using outcome = pingRetrier::outcome;

class fakePing : public XJconn {
 public:
  fakePing(pingRetrier*& owner, QString to) : XJconn(QString()), retrier(owner), address(to) {}
  void abort() override {
    aborted = true;
    deQueue();
    retrier->ended(address, this, outcome::aborted);
  }
  pingRetrier*& retrier;
  QString address;
  bool aborted = false;

 protected:
  void leaveQueue() override {}
};

class pingRetrierTest : public ::testing::Test {
 protected:
  pingRetrierTest() {
    testApplication();
    retrier.jitter = [](int64_t delay) { return delay; };
    self = &retrier;
  }
  std::shared_ptr<fakePing> ping(const QString& address) {
    auto p = std::make_shared<fakePing>(self, address);
    live.push_back(p);
    return p;
  }
  // Moves the clock and lets the retrier act; the addresses it pinged again.
  QStringList after(double seconds) {
    sent.clear();
    clock.advanceSeconds(seconds);
    retrier.runDue();
    return sent;
  }
  void endLast(outcome result) { retrier.ended(live.back()->address, live.back().get(), result); }

  fakeTickClock clock;
  QStringList sent;
  std::vector<std::shared_ptr<fakePing>> live;
  pingRetrier* self = nullptr;
  pingRetrier retrier{[this](const QString& address) -> std::shared_ptr<XJconn> {
                        sent << address;
                        return ping(address);
                      },
                      clock};
};

TEST_F(pingRetrierTest, ARefusedAnswerIsTriedAgainLaterEachTimeUntilAnswered) {
  retrier.answering("10.0.0.2", ping("10.0.0.2"));
  endLast(outcome::unreachable);
  EXPECT_TRUE(after(0.9).isEmpty());
  EXPECT_EQ(after(0.2), QStringList{"10.0.0.2"});  // 1 s
  endLast(outcome::busy);
  EXPECT_TRUE(after(1.9).isEmpty());
  EXPECT_EQ(after(0.2), QStringList{"10.0.0.2"});  // then 2 s
  endLast(outcome::unreachable);
  EXPECT_TRUE(after(3.9).isEmpty());
  EXPECT_EQ(after(0.2), QStringList{"10.0.0.2"});  // then 4 s
  endLast(outcome::answered);
  EXPECT_FALSE(retrier.isFollowed("10.0.0.2"));
  EXPECT_TRUE(after(60).isEmpty());
}

// A peer that keeps turning us away is busy, as it is while its office starts: it is tried
// again every few seconds, so that it is reached soon after its rush; one that cannot be reached
// at all, or stays busy for a minute, is tried less and less often.
TEST_F(pingRetrierTest, ABusyPeerIsTriedAgainWithinSecondsAndAnUnreachableOneLessAndLessOften) {
  const auto delays = [&](const QString& address, outcome result, int tries) {
    std::vector<double> seconds;
    retrier.answering(address, ping(address));
    endLast(result);
    double waited = 0;
    for (int step = 0; step < 2000 && int(seconds.size()) < tries; ++step) {
      waited += 0.1;
      if (after(0.1).isEmpty()) continue;
      seconds.push_back(std::round(waited * 10) / 10);
      waited = 0;
      endLast(result);
    }
    retrier.forget(address);
    return seconds;
  };
  EXPECT_EQ(delays("10.0.0.2", outcome::busy, 7), (std::vector<double>{1, 2, 3, 3, 3, 3, 3}));
  EXPECT_EQ(delays("10.0.0.3", outcome::unreachable, 5), (std::vector<double>{1, 2, 4, 8, 16}));
  // A minute on, a peer still busy is tried as rarely as one that is not there.
  std::vector<double> busyLong = delays("10.0.0.4", outcome::busy, 25);
  EXPECT_EQ(busyLong.back(), 30);
}

TEST_F(pingRetrierTest, WhatIsFollowedAndWhatEndsIt) {
  // A scan's ping that found nobody is not followed; one that found a busy peer is.
  retrier.ended("10.0.0.3", ping("10.0.0.3").get(), outcome::unreachable);
  retrier.ended("10.0.0.4", ping("10.0.0.4").get(), outcome::busy);
  EXPECT_EQ(retrier.followed(), 1);
  EXPECT_EQ(after(1.1), QStringList{"10.0.0.4"});
  // The peer said bye: no more tries, whatever its attempt in flight says.
  retrier.forget("10.0.0.4");
  endLast(outcome::unreachable);
  EXPECT_TRUE(after(60).isEmpty());

  // The send queue cleared (quitting) ends the following; an attempt that takes too long is
  // ended here and tried again.
  retrier.answering("10.0.0.5", ping("10.0.0.5"));
  endLast(outcome::aborted);
  EXPECT_FALSE(retrier.isFollowed("10.0.0.5"));
  retrier.answering("10.0.0.6", ping("10.0.0.6"));
  const auto silent = live.back();
  EXPECT_TRUE(after(9.9).isEmpty());
  EXPECT_TRUE(after(0.2).isEmpty());
  EXPECT_TRUE(silent->aborted);
  EXPECT_EQ(after(1.1), QStringList{"10.0.0.6"});

  // Another answer while one is on its way changes nothing; an answer from any ping ends it.
  retrier.answering("10.0.0.6", ping("10.0.0.6"));
  retrier.ended("10.0.0.6", ping("10.0.0.6").get(), outcome::answered);
  EXPECT_EQ(retrier.followed(), 0);
}

TEST_F(pingRetrierTest, GivesUpAfterAFewMinutesAndFollowsABoundedNumber) {
  retrier.answering("10.0.0.2", ping("10.0.0.2"));
  endLast(outcome::unreachable);
  int tries = 0;
  for (int step = 0; step < 400 && retrier.isFollowed("10.0.0.2"); ++step) {
    if (!after(1).isEmpty()) {
      ++tries;
      endLast(outcome::busy);
    }
  }
  EXPECT_FALSE(retrier.isFollowed("10.0.0.2"));
  EXPECT_GE(tries, 5);
  EXPECT_LE(clock.now - 1000, 181 * tickClock::perSecond);

  for (int i = 0; i < pingRetrier::maxFollowed + 10; ++i) {
    const QString address = "10.0.1." + QString::number(i);
    retrier.answering(address, ping(address));
  }
  EXPECT_EQ(retrier.followed(), pingRetrier::maxFollowed);
  EXPECT_FALSE(retrier.isFollowed("10.0.1." + QString::number(pingRetrier::maxFollowed)));
}

}  // namespace
}  // namespace quillet
