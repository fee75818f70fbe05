/*
 * Drives the combined send progress against fake views and checks when the bar appears, what it
 * reads and when it goes. The fixture's cases use a clock that moves only by hand, and where a
 * wake is needed they call Event_Action themselves. The two timer cases at the end run the Qt
 * event loop on the default clock instead, to cover the connection between the timer and the
 * handler.
 */
#include <gtest/gtest.h>

#include <QTest>

#include "core/XJtransferProgress.h"
#include "core/betaStuff.h"
#include "core/exceptions.h"
#include "core/fakeProgressViews.h"
#include "core/sendProgress.h"
#include "core/testApplication.h"

namespace quillet {
namespace {

// ticks() hands back a plain field, so a test moves time by adding to `now`. The conversion from
// milliseconds stays the base class's; the deadlines below take 2000 ms as 120 ticks.
class fakeTickClock : public tickClock {
 public:
  int64_t now = 1000;
  int64_t ticks() const override { return now; }
};

// The main window's arrangement: a 200-pixel bar with its caption, driven by one transfer
// progress on a clock the test moves by hand.
class XJtransferProgressTest : public ::testing::Test {
 protected:
  void SetUp() override { testApplication(); }

  // shown() and hidden() each need bar, caption and display to agree, so a half-shown state fails
  // both.
  bool shown() const { return bar.visible && caption.visible && display.isRunning(); }
  bool hidden() const { return !bar.visible && !caption.visible && !display.isRunning(); }

  // `transfers` keeps a reference to the clock and pointers to the views, so it is declared after
  // them and destroyed before them.
  fakeTickClock clock;
  fakeProgressBar bar;
  fakeCaption caption;
  sendProgress display{&bar, &caption};
  XJtransferProgress transfers{&display, &caption, clock};
};

// All 1000 bytes are reported 60 ticks into a delay of 120. The second report empties the list,
// and the last removal stops the timer before anything was shown.
TEST_F(XJtransferProgressTest, shortSendNeverShowsTheBar) {
  EXPECT_EQ(display.client, &transfers);
  transfers.addItem(QStringLiteral("conn1"), 1000, 2000);
  EXPECT_TRUE(transfers.isWaiting());
  clock.now += 60;
  transfers.increaseSent(QStringLiteral("conn1"), 400);
  transfers.increaseSent(QStringLiteral("conn1"), 600);
  EXPECT_EQ(transfers.itemCount(), 0u);
  EXPECT_FALSE(transfers.isWaiting());
  clock.now += 600;
  transfers.Event_Action();  // a firing that was already under way changes nothing
  EXPECT_TRUE(hidden());
}

// The deadline is tick 1000 + 120 = 1120, so the call at 1119 arms the timer again and the one at
// 1120 shows the bar.
TEST_F(XJtransferProgressTest, sendStillUnderWayAfterTheDelayShowsUntilDone) {
  transfers.addItem(QStringLiteral("conn1"), 1000, 2000);
  transfers.increaseSent(QStringLiteral("conn1"), 300);
  clock.now += 119;  // an early wake waits for the rest of the delay
  transfers.Event_Action();
  EXPECT_TRUE(hidden());
  EXPECT_TRUE(transfers.isWaiting());
  clock.now += 1;
  transfers.Event_Action();
  EXPECT_TRUE(shown());
  EXPECT_EQ(bar.barValue, 60);  // 300 of 1000 bytes on 200 pixels
  transfers.increaseSent(QStringLiteral("conn1"), 700);
  EXPECT_TRUE(hidden());
  EXPECT_EQ(transfers.total, 0);
  EXPECT_EQ(transfers.sent, 0);
}

TEST_F(XJtransferProgressTest, itemsAddUpAndRemovalKeepsTheMaximum) {
  // A delay of 0 still goes through the timer. Nothing here runs the event loop, so the show stays
  // pending to the end.
  transfers.addItem(QStringLiteral("a"), 600, 0);
  transfers.addItem(QStringLiteral("b"), 400, 0);
  EXPECT_EQ(transfers.total, 1000);
  // 1000 bytes on 200 pixels make 5 bytes a pixel.
  EXPECT_EQ(display.valueDivisor, 5);
  EXPECT_EQ(bar.barMaximum, 200);
  transfers.increaseSent(QStringLiteral("b"), 100);
  transfers.increaseSent(QStringLiteral("a"), 50);
  // Takes out both of b's counts: 1000 - 400 = 600 announced and 150 - 100 = 50 sent.
  transfers.removeItem(QStringLiteral("b"));
  EXPECT_EQ(transfers.total, 600);
  EXPECT_EQ(transfers.sent, 50);
  EXPECT_EQ(transfers.ProgressClientGetValue(), 50.0);
  EXPECT_EQ(bar.barMaximum, 200);
  EXPECT_TRUE(transfers.isWaiting());  // one item is still under way
}

TEST_F(XJtransferProgressTest, sameKeyInAnyCaseReplacesTheItemFromZero) {
  transfers.addItem(QStringLiteral("conn"), 500, 0);
  transfers.increaseSent(QStringLiteral("conn"), 200);
  // The old item's 500 and 200 leave the sums before the new 800 goes in; otherwise they would
  // read 1300 and 200.
  transfers.addItem(QStringLiteral("CONN"), 800, 0);
  EXPECT_EQ(transfers.itemCount(), 1u);
  EXPECT_EQ(transfers.total, 800);
  EXPECT_EQ(transfers.sent, 0);
}

TEST_F(XJtransferProgressTest, unknownKeysChangeNothingAndOverrunEndsEveryItem) {
  transfers.addItem(QStringLiteral("a"), 100, 0);
  transfers.addItem(QStringLiteral("b"), 100, 0);
  transfers.increaseSent(QStringLiteral("never added"), 150);
  transfers.removeItem(QStringLiteral("never added"));
  EXPECT_EQ(transfers.sent, 0);
  EXPECT_EQ(transfers.itemCount(), 2u);
  // 250 passes the announced 200, so b goes too although it sent nothing. Removing a subtracts the
  // full 250 counted for it, which brings the sums back to exactly 0.
  transfers.increaseSent(QStringLiteral("a"), 250);  // more than everything announced
  EXPECT_EQ(transfers.itemCount(), 0u);
  EXPECT_EQ(transfers.total, 0);
  EXPECT_EQ(transfers.sent, 0);
  EXPECT_FALSE(transfers.isWaiting());
}

// One deadline serves all items, and an add while hidden moves it: first 1000 + 120 = 1120, then
// 1100 + 120 = 1220. Once the bar is visible, addItem arms nothing.
TEST_F(XJtransferProgressTest, addingWhileWaitingStartsTheDelayAnewButNotWhileShown) {
  transfers.addItem(QStringLiteral("a"), 100, 2000);
  clock.now += 100;
  transfers.addItem(QStringLiteral("b"), 100, 2000);
  clock.now += 20;  // the first item's deadline, but not the second's
  transfers.Event_Action();
  EXPECT_TRUE(hidden());
  clock.now += 100;
  transfers.Event_Action();
  EXPECT_TRUE(shown());
  transfers.addItem(QStringLiteral("c"), 100, 2000);
  EXPECT_FALSE(transfers.isWaiting());
  EXPECT_TRUE(shown());
}

// Both sums lie above 2,147,483,647, the end of a signed 32-bit count. Item a is complete but
// stays, since the sent sum is still short of the total.
TEST_F(XJtransferProgressTest, sumsPastTwoGigabytesDoNotOverflow) {
  transfers.addItem(QStringLiteral("a"), 2'000'000'000, 0);
  transfers.addItem(QStringLiteral("b"), 2'000'000'000, 0);
  transfers.increaseSent(QStringLiteral("a"), 2'000'000'000);
  transfers.increaseSent(QStringLiteral("b"), 1'000'000'000);
  EXPECT_EQ(transfers.total, 4'000'000'000);
  EXPECT_EQ(transfers.sent, 3'000'000'000);
  EXPECT_EQ(transfers.itemCount(), 2u);
}

TEST_F(XJtransferProgressTest, captionIsOptional) {
  transfers.setCaption(QStringLiteral("Sending..."));
  EXPECT_EQ(transfers.getCaption(), QStringLiteral("Sending..."));
  XJtransferProgress bare(&display, nullptr, clock);
  bare.setCaption(QStringLiteral("Sending..."));
  EXPECT_EQ(bare.getCaption(), QString());
}

TEST(XJtransferProgressTimer, showsThroughTheEventLoopOnTheProgramClock) {
  testApplication();
  fakeProgressBar bar;
  fakeCaption caption;
  sendProgress display(&bar, &caption);
  XJtransferProgress transfers(&display, &caption);
  transfers.addItem(QStringLiteral("conn"), 1000, 30);
  EXPECT_FALSE(bar.visible);
  // qWaitFor runs the event loop, which lets the real timer fire, and returns as soon as the
  // condition holds.
  EXPECT_TRUE(QTest::qWaitFor([&] { return bar.visible; }, kOutcomeWaitMs));
  EXPECT_TRUE(caption.visible);
  transfers.removeItem(QStringLiteral("conn"));
  EXPECT_FALSE(bar.visible || caption.visible);
}

// A fault inside the timer's handler is reported where the timer enters, and the event loop
// goes on instead of meeting the exception.
TEST(XJtransferProgressTimer, anErrorInTheTimersHandlerIsReportedThere) {
  testApplication();
  struct failingDisplay : sendProgress {
    using sendProgress::sendProgress;
    void setVisible(bool visible) override {
      // Only showing fails; hiding still reaches the base class.
      if (visible) throw OutOfBoundsException("bar");
      sendProgress::setVisible(visible);
    }
  };
  const betaStuff::betaHooks saved = betaStuff::hooks();
  QStringList reported;
  int quits = 0;
  betaStuff::hooks() = {[&](const QString& m) { reported << m; }, [&] { ++quits; }};
  fakeProgressBar bar;
  fakeCaption caption;
  failingDisplay display(&bar, &caption);
  XJtransferProgress transfers(&display, &caption);
  transfers.addItem(QStringLiteral("conn"), 1000, 0);
  const bool sawReport = QTest::qWaitFor([&] { return !reported.isEmpty(); }, kOutcomeWaitMs);
  // Put back before the ASSERT, which leaves the test on failure and would otherwise leave hooks
  // behind that refer to dead locals.
  betaStuff::hooks() = saved;
  ASSERT_TRUE(sawReport);
  EXPECT_EQ(reported.size(), 1);
  // The slot is wrapped in the constructor, so the report carries that name and not
  // Event_Action's. The text after the colon is left open.
  EXPECT_TRUE(reported.front().startsWith(
      QStringLiteral("OutOfBoundsException in XJtransferProgress::XJtransferProgress "
                     "(core/XJtransferProgress.cpp:")))
      << reported.front().toStdString();
  EXPECT_EQ(quits, 1);
}

}  // namespace
}  // namespace quillet
