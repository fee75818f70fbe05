// The checks after byes from elsewhere, on a hand-driven clock, with pings that end when the test
// says.
#include <gtest/gtest.h>

#include <QSet>
#include <QStringList>

#include "core/fakeTickClock.h"
#include "core/testApplication.h"
#include "transport/XJconn.h"
#include "transport/byeChecker.h"

namespace quillet {
namespace {

// Ends as a send connection does: once it leaves the queue (ended, or aborted), its end is
// handed back at once.
class fakePing : public XJconn {
 public:
  explicit fakePing(std::function<void(const XJconn*)> onEnd)
      : XJconn(QString()), onEnd(std::move(onEnd)) {}
  void abort() override {
    aborted = true;
    XJconn::abort();
  }
  bool aborted = false;

 protected:
  void leaveQueue() override { onEnd(this); }

 private:
  std::function<void(const XJconn*)> onEnd;
};

class byeCheckerTest : public ::testing::Test {
 protected:
  byeCheckerTest() { testApplication(); }

  static QString member(int i) { return QStringLiteral("member %1").arg(i); }
  static QString home(int i) { return QStringLiteral("10.0.%1.%2").arg(i / 250).arg(i % 250 + 1); }

  void pass(double seconds) {
    clock.advanceSeconds(seconds);
    checker.runDue();
  }
  // Ends the ping to `address`; "name address" of the check it ended, or "" when it was none.
  QString end(const QString& address) {
    for (auto it = open.begin(); it != open.end(); ++it)
      if (it->first == address) {
        const auto conn = it->second;
        open.erase(it);
        conn->deQueue();
        return ends.takeLast();
      }
    return "no ping to " + address;
  }

  fakeTickClock clock;
  QStringList sent;                                                 // "address name", in order
  std::vector<int64_t> sentAt;                                      // the clock at each
  std::vector<std::pair<QString, std::shared_ptr<fakePing>>> open;  // pings not ended yet
  QSet<QString> unwanted;  // names whose check is no longer wanted when its turn comes
  QStringList ends;        // "name address" of each check that ended, "" for other pings
  byeChecker checker{[this](const byeChecker::target& who) -> std::shared_ptr<XJconn> {
                       if (unwanted.contains(who.name)) return nullptr;
                       sent << who.address + " " + who.name;
                       sentAt.push_back(clock.now);
                       auto conn = std::make_shared<fakePing>([this](const XJconn* c) {
                         const auto over = checker.ended(c);
                         ends << (over ? over->name + " " + over->address : QString());
                       });
                       open.emplace_back(who.address, conn);
                       return conn;
                     },
                     clock};
};

// Forged byes naming a whole office, again and again: a few pings at a time, no more than one
// started in each gap, each member checked once at a time, the waiting ones bounded. The first
// check goes at once; one asked for after the flood still goes once a place is free.
TEST_F(byeCheckerTest, AFloodOfByesCostsAFewPingsASecond) {
  EXPECT_TRUE(checker.check(member(0), home(0)));
  pass(0);
  EXPECT_EQ(sent, QStringList{home(0) + " " + member(0)});

  for (int round = 0; round < 3; ++round)
    for (int i = 0; i < 1000; ++i) checker.check(member(i), home(i));
  EXPECT_EQ(checker.waiting(), byeChecker::maxWaiting);
  EXPECT_FALSE(checker.check("late", "10.9.9.9"));
  pass(0);
  EXPECT_EQ(sent.size(), 1) << "started within the gap";

  // The members answer at once: one start per gap, however fast the answers come.
  int rounds = 0;
  while (checker.waiting() > 0 && rounds++ < 1000) {
    while (!open.empty()) end(open.front().first);
    pass(0.125);
  }
  EXPECT_EQ(sent.size(), byeChecker::maxWaiting + 1);
  for (size_t i = 1; i < sentAt.size(); ++i)
    EXPECT_GE(tickClock::toMilliseconds(sentAt[i] - sentAt[i - 1]), checker.gap.count());
  EXPECT_EQ(QSet<QString>(sent.begin(), sent.end()).size(), sent.size());

  // Pings that never end: never more than maxInFlight at once.
  for (int i = 2000; i < 2010; ++i) checker.check(member(i), home(i));
  for (int i = 0; i < 20; ++i) pass(0.25);
  EXPECT_EQ(checker.inFlight(), byeChecker::maxInFlight);
  EXPECT_EQ(open.size(), size_t(byeChecker::maxInFlight));
  EXPECT_TRUE(checker.check("late", "10.9.9.9"));
}

// A member is checked once at a time, whatever the spelling of his name; a check ends with its
// ping, however the ping ended, and then he may be checked again. A ping past its time is
// aborted and its check ends. A check that is not wanted any more when its turn comes costs no
// ping and no gap.
TEST_F(byeCheckerTest, OneCheckPerMemberUntilItsPingEnds) {
  EXPECT_TRUE(checker.check("Ann", "10.0.0.2"));
  EXPECT_FALSE(checker.check("ann", "10.0.0.2"));
  pass(0);
  EXPECT_TRUE(checker.isChecking("ANN"));
  EXPECT_FALSE(checker.check("Ann", "10.0.0.2"));
  EXPECT_EQ(end("10.0.0.2"), "Ann 10.0.0.2");
  EXPECT_FALSE(checker.isChecking("Ann"));
  EXPECT_FALSE(checker.ended(nullptr)) << "not a check's ping";

  EXPECT_TRUE(checker.check("Ann", "10.0.0.2"));
  unwanted << "Bob";
  EXPECT_TRUE(checker.check("Bob", "10.0.0.3"));
  EXPECT_TRUE(checker.check("Cy", "10.0.0.4"));
  pass(0.25);
  pass(0.25);
  EXPECT_EQ(sent, (QStringList{"10.0.0.2 Ann", "10.0.0.2 Ann", "10.0.0.4 Cy"}));

  // Nobody answers: each ping is aborted at its limit, which ends its check.
  clock.advanceSeconds(9.7);
  checker.runDue();
  EXPECT_TRUE(ends.isEmpty());
  clock.advanceSeconds(0.6);
  checker.runDue();
  EXPECT_EQ(ends, (QStringList{"Ann 10.0.0.2", "Cy 10.0.0.4"}));
  for (const auto& [address, conn] : open) EXPECT_TRUE(conn->aborted) << address.toStdString();
  EXPECT_EQ(checker.inFlight(), 0);

  checker.check("Dee", "10.0.0.5");
  checker.clear();
  pass(1);
  EXPECT_EQ(checker.waiting(), 0);
  EXPECT_EQ(sent.size(), 3);
}

}  // namespace
}  // namespace quillet
