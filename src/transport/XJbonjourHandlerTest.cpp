/*
 * Drives an XJbonjourHandler over a fake factory and a fake node, so that no daemon or network
 * takes part. make() builds the handler; the tests then play the browse through browser() and the
 * answers through lastLookup(). They compare what was recorded: `state.calls` for the requests
 * made, `node.found` and `node.gone` for what the node was told, and `log` for the lines written.
 * Paced releases and the delayed browse run on timers, so a test sees them only after it has let
 * the event loop run.
 */
#include <gtest/gtest.h>

#include <QTest>

#include "core/testApplication.h"
#include "core/testLog.h"
#include "transport/fakeBonjour.h"

namespace quillet {
namespace {

// The text carries no length byte in front, because checkLookup expects it already removed;
// XJbonjourLookup does that for real answers.
const QByteArray bobsPacket = "Bob\r\nlinux\r\n5.0\r\ns\r\n";

struct handlerTest : ::testing::Test {
  handlerTest() { testApplication(); }

  XJbonjourHandler& make(int clearPeriod = XJbonjourHandler::clearLookupsPeriod) {
    auto f = std::make_unique<fakeBonjourFactory>(state);
    // The raw pointer is taken before the move; the handler then owns the factory, so `factory` is
    // good only as long as that handler lives.
    factory = f.get();
    handler = std::make_unique<XJbonjourHandler>(node, std::move(f), clearPeriod);
    // Drops the calls made by the construction and, when a handler is replaced, by the closing of
    // the old one, which is destroyed after the new one has been built.
    state.calls.clear();
    return *handler;
  }
  fakeBrowser& browser() { return *factory->browsers.back(); }
  fakeLookup& lastLookup() { return *factory->lookups.back(); }

  testLog log{6};
  fakeBonjourState state;
  fakeBonjourNode node;
  fakeBonjourFactory* factory = nullptr;
  // Declared last so that it is destroyed first: its destructor still calls into the fakes that
  // use `state`.
  std::unique_ptr<XJbonjourHandler> handler;
};

TEST_F(handlerTest, registersTheNodeAndBrowsesAtConstruction) {
  auto f = std::make_unique<fakeBonjourFactory>(state);
  factory = f.get();
  XJbonjourHandler h(node, std::move(f));
  // The registration comes before the browse, and the browse starts within the constructor because
  // the node knows no peer yet. The gap between the bars is the empty domain.
  EXPECT_EQ(state.calls, QStringList({"register Anne||3484|Anne\r\nlinux\r\n5.0\r\n\r\n",
                                      "browse _vqx-xj5._tcp.|"}));
  EXPECT_TRUE(h.registered);
  EXPECT_EQ(h.browser(), factory->browsers.back());

  // Registering again, after a change of name or flags, carries the node's values of now.
  node.name = "Anne B";
  node.flags = "s";
  // The refused registration must turn `registered` from true to false, which shows that the flag
  // follows the last attempt.
  state.registerStarts = false;
  state.calls.clear();
  h.register_();
  EXPECT_EQ(state.calls, QStringList({"register Anne B||3484|Anne B\r\nlinux\r\n5.0\r\ns\r\n"}));
  EXPECT_FALSE(h.registered);
}

TEST_F(handlerTest, withoutADaemonTheHandlerDoesNothing) {
  state.available = false;
  XJbonjourHandler& h = make();
  // make() has cleared `state.calls`, so what the constructor did shows only in the null browser,
  // the false flag and the empty `factory->browsers`.
  EXPECT_EQ(h.browser(), nullptr);
  EXPECT_FALSE(h.registered);
  h.startBrowse();
  h.register_();
  h.close();
  EXPECT_TRUE(state.calls.isEmpty());
  EXPECT_TRUE(factory->browsers.empty());
  EXPECT_TRUE(log.lines().isEmpty()) << "the client logs the missing daemon, once";
}

TEST_F(handlerTest, aGoodAnswerAddsThePeerAtItsAddress) {
  make();
  browser().appear("Bob");
  // The type and domain are passed on as the browser reported them, and the leading 0 is the
  // interface index, which pace() always gives.
  EXPECT_EQ(state.calls, QStringList({"lookup 0|Bob|_vqx-xj5._tcp|local"}));
  ASSERT_EQ(handler->lookups().size(), 1u);
  EXPECT_EQ(lastLookup().getName(), "Bob");
  lastLookup().answer(bobsPacket, "10.0.0.2", 3484);
  EXPECT_EQ(node.found, QStringList({"Bob|linux|5.0|s@10.0.0.2"}));
  EXPECT_TRUE(log.lines().isEmpty());
}

TEST_F(handlerTest, answersThatAreNotUsed) {
  struct {
    const char* what;
    QString service;
    QByteArray txt;
    QString ip;
    int32_t port;
    QString logged;  // the line logged, empty for none
  } cases[] = {
      {"own service", "Anne", "Anne\r\nlinux\r\n5.0\r\n\r\n", "10.0.0.1", 3484, ""},
      {"name in another case", "bob", bobsPacket, "10.0.0.2", 3484, ""},
      {"name mismatch", "Bob", "Eve\r\nlinux\r\n5.0\r\n\r\n", "10.0.0.2", 3484,
       "XJbonjour\tname mismatch: Bob and Eve from: 10.0.0.2"},
      {"TXT record not a hello packet", "Bob", "Bob\r\nlinux\r\n", "10.0.0.2", 3484,
       "XJbonjour\tinvalid hello packet from 10.0.0.2"},
      {"name outside the name rule", "Bob\t1", "Bob\t1\r\nlinux\r\n5.0\r\n\r\n", "10.0.0.2", 3484,
       "XJbonjour\tinvalid hello packet from 10.0.0.2"},
      // The length byte of a second string stays inside the text, here in the flags line.
      {"TXT record of two strings", "Bob", "Bob\r\nlinux\r\n5.0\r\n\x02s!", "10.0.0.2", 3484, ""},
      {"another port", "Bob", bobsPacket, "10.0.0.2", 3485, ""},
      {"no address", "Bob", bobsPacket, "", 3484, ""},
  };
  for (const auto& c : cases) {
    // Each case needs a fresh handler: no event loop runs between the cases, so an answered lookup
    // for Bob would stay unreleased and keep the next Bob from being resolved.
    make();
    // The node outlives the handlers and its list keeps growing, so each case is judged by the
    // difference.
    const qsizetype before = node.found.size();
    log.content.clear();
    browser().appear(c.service);
    lastLookup().answer(c.txt, c.ip, c.port);
    EXPECT_EQ(log.lines(), c.logged.isEmpty() ? QStringList() : QStringList(c.logged)) << c.what;
    const bool added =
        QStringList({"own service", "name in another case", "TXT record of two strings"})
            .contains(c.what);
    EXPECT_EQ(node.found.size() - before, added ? 1 : 0) << c.what;
  }
  // Three of the eight cases count. The local node's own service is among them, since the handler
  // does not filter it, and the service "bob" is listed as the packet spells it, "Bob".
  EXPECT_EQ(node.found, QStringList({"Anne|linux|5.0|@10.0.0.1", "Bob|linux|5.0|s@10.0.0.2",
                                     "Bob|linux|5.0|s@10.0.0.2"}))
      << "the second string's length byte is no flag letter";
}

TEST_F(handlerTest, aServiceThatGoesAwayMakesItsPeerUnavailable) {
  make();
  browser().appear("Bob");
  browser().goAway("Bob");
  browser().goAway("Eve");  // never resolved: still its name that goes
  browser().goAway("Mallory\r\nAnne");
  browser().goAway("");
  // Bob is reported as gone although his lookup had not answered. The name with a line break and
  // the empty name fail the name rule and never reach the node.
  EXPECT_EQ(node.gone, QStringList({"Bob", "Eve"}));
}

TEST_F(handlerTest, lookupsArePacedAndReleasedOnceEnded) {
  make();
  const QStringList names{"Bob", "Carol", "Dave", "Erin", "Frank", "Gina"};
  for (const QString& name : names) browser().appear(name);
  // Six names meet four places: Bob, Carol, Dave and Erin are being resolved, Frank and Gina wait.
  ASSERT_EQ(handler->lookups().size(), XJbonjourHandler::maxResolving);
  EXPECT_EQ(handler->waiting(), QStringList({"Frank", "Gina"}));
  browser().appear("bob");    // being resolved: not queued again
  browser().appear("Frank");  // waiting: likewise
  browser().goAway("Frank");  // gone before its turn: never resolved
  EXPECT_EQ(handler->waiting(), QStringList({"Gina"}));
  // Four calls so far: neither the repeated names nor Frank's departure led to a resolve.
  EXPECT_EQ(state.calls.size(), qsizetype(XJbonjourHandler::maxResolving));

  // Gina is heard from by a hello before her turn: her resolve could tell nothing new.
  node.available << "Gina";
  factory->lookups[0]->answer(bobsPacket, "10.0.0.2", 3484);
  factory->lookups[1]->fail();
  EXPECT_EQ(node.found, QStringList({"Bob|linux|5.0|s@10.0.0.2"}));
  EXPECT_EQ(handler->lookups().size(), XJbonjourHandler::maxResolving)
      << "released only once the event that told is over";
  QCoreApplication::processEvents();
  // Bob and Carol have been released and Gina was taken from the queue but skipped as available,
  // so Dave and Erin remain.
  ASSERT_EQ(handler->lookups().size(), 2u);
  EXPECT_EQ(handler->lookups()[0]->getName(), "Dave");
  EXPECT_TRUE(handler->waiting().isEmpty());

  browser().goAway("Dave");  // its lookup ends with it
  browser().appear("Bob");   // back: resolved again at once, there being room
  ASSERT_EQ(handler->lookups().size(), 2u);
  // Dave's departure left Erin alone, so Bob's new lookup is the second one and the fifth call in
  // all.
  EXPECT_EQ(handler->lookups()[1]->getName(), "Bob");
  EXPECT_EQ(state.calls.size(), qsizetype(XJbonjourHandler::maxResolving) + 1);
  EXPECT_TRUE(log.lines().isEmpty());
}

TEST_F(handlerTest, lookupsWithoutAnswerAreReleasedByTheirTimeLimitOrTheTimer) {
  make();
  // Set before the first name appears, because pace() fixes the deadline when it starts a lookup;
  // a later change would not touch running ones.
  handler->resolveTimeLimit = 50;
  for (const char* name : {"Bob", "Carol", "Dave", "Erin", "Frank"}) browser().appear(name);
  // The four silent ones make room for the fifth.
  EXPECT_TRUE(QTest::qWaitFor([&] { return handler->waiting().isEmpty(); }, kOutcomeWaitMs));
  ASSERT_EQ(handler->lookups().size(), 1u);
  EXPECT_EQ(handler->lookups()[0]->getName(), "Frank");

  // The new handler has the default limit of 20 s again, so the clearing timer, at 100 ms, comes
  // well before Carol's deadline.
  make(100);
  browser().appear("Carol");
  // Carol never answers: the clearing timer releases her lookup.
  EXPECT_TRUE(QTest::qWaitFor([&] { return handler->lookups().empty(); }, kOutcomeWaitMs));

  state.lookupStarts = false;  // a lookup that does not start is dropped silently
  browser().appear("Dave");
  EXPECT_TRUE(handler->lookups().empty());
  EXPECT_TRUE(handler->waiting().isEmpty());
  EXPECT_TRUE(log.lines().isEmpty());
}

TEST_F(handlerTest, theBrowseWaitsLongerTheMorePeersAreKnown) {
  struct {
    int known;
    // The spreads are 0, 3000 and 300000 ms; 500 peers would give 1500000 ms without the cap.
    bool waits;
  } cases[] = {{0, false}, {1, true}, {500, true}};
  for (const auto& c : cases) {
    node.available.clear();
    for (int i = 0; i < c.known; ++i) node.available << QStringLiteral("peer%1").arg(i);
    auto f = std::make_unique<fakeBonjourFactory>(state);
    factory = f.get();
    state.calls.clear();
    handler = std::make_unique<XJbonjourHandler>(node, std::move(f));
    EXPECT_TRUE(handler->registered) << c.known;
    EXPECT_TRUE(handler->usable()) << c.known;
    // This holds even if the random wait comes out as 0, since a started timer stays active until
    // the event loop fires it.
    EXPECT_EQ(handler->browseWaiting(), c.waits) << c.known;
    EXPECT_EQ(handler->browser() != nullptr, !c.waits) << c.known;
  }
  // With one peer known the wait is at most browseDelayPerPeer.
  node.available = QStringList{"Bob"};
  handler = std::make_unique<XJbonjourHandler>(node, std::make_unique<fakeBonjourFactory>(state));
  // The extra second allows for a late timer when the random wait falls near its upper end of 3000
  // ms.
  EXPECT_TRUE(QTest::qWaitFor([&] { return handler->browser() != nullptr; },
                              XJbonjourHandler::browseDelayPerPeer + 1000));
  EXPECT_FALSE(handler->browseWaiting());

  // A scan that browses during the wait is not browsed over when the wait ends.
  node.available = QStringList{"Bob"};
  handler = std::make_unique<XJbonjourHandler>(node, std::make_unique<fakeBonjourFactory>(state));
  handler->startBrowse();
  state.calls.clear();
  // Waits past the longest possible delay, so the browse timer has fired by then. It found a
  // browser in place and did nothing, or a second browse would have been recorded.
  QTest::qWait(XJbonjourHandler::browseDelayPerPeer + 100);
  EXPECT_TRUE(state.calls.isEmpty());

  handler->close();
  // The fake factory is still available here; the handler is unusable because close() ended the
  // browse and stopped its timer.
  EXPECT_FALSE(handler->usable());
}

TEST_F(handlerTest, aBrowseThatFailsLeavesTheRunningOne) {
  make();
  bonjourBrowser* running = handler->browser();
  state.browseStarts = false;
  handler->startBrowse();
  EXPECT_EQ(handler->browser(), running);
  EXPECT_EQ(log.lines(), QStringList({"XJbonjour\tFailed to init browser for _vqx-xj5._tcp."}));

  state.browseStarts = true;
  state.calls.clear();
  handler->startBrowse();
  // Both browsers exist for a moment during the exchange, so the new one cannot have been given
  // the old one's address.
  EXPECT_NE(handler->browser(), running);
  EXPECT_EQ(state.calls, QStringList({"browse _vqx-xj5._tcp.|", "browse ends"}))
      << "the new browse replaces the old, which ends";
}

TEST_F(handlerTest, closingStopsEverythingAndWithdrawsTheRegistration) {
  make();
  browser().appear("Bob");
  handler->close();
  EXPECT_EQ(handler->browser(), nullptr);
  EXPECT_TRUE(handler->lookups().empty());
  // The order matters: the browse ends before the registration is withdrawn. Releasing Bob's
  // lookup records no call.
  EXPECT_EQ(state.calls,
            QStringList({"lookup 0|Bob|_vqx-xj5._tcp|local", "browse ends", "close registration"}));
  state.calls.clear();
  handler.reset();
  // The destructor runs close() a second time. The browser is already gone, so only the registrar
  // is called again.
  EXPECT_EQ(state.calls, QStringList({"close registration"}));
}

}  // namespace
}  // namespace quillet
