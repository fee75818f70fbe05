/*
 * Checks how a progress bar is scaled and polled, and how a second kind of progress shows and
 * hides a caption along with its bar. Fake views stand in for the widgets and record what is
 * written to them, so the tests can compare both the step shown and the number of writes. Only the
 * polling test runs the event loop.
 */
#include <gtest/gtest.h>

#include <QTest>

#include "core/fakeProgressViews.h"
#include "core/progress.h"
#include "core/sendProgress.h"
#include "core/testApplication.h"

namespace quillet {
namespace {

class countingClient : public progressClient {
 public:
  double value = 0;
  int calls = 0;
  double ProgressClientGetValue() override {
    ++calls;
    return value;
  }
};

TEST(progress, maximumIsScaledDownToTheBarsWidthOnly) {
  struct row {
    double maximum;
    int width;
    double divisor;
    int barMaximum;
  };
  const row rows[] = {
      {1000, 200, 5, 200},  // wider than the bar: one step per pixel
      {200, 200, 1, 200},   // exactly as wide: unscaled
      {150, 200, 1, 150},  {0, 200, 1, 0},
      {1000, 0, 1000, 1},  // a bar not laid out yet still gets a finite scale
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.maximum);
    fakeProgressBar bar;
    bar.barWidth = r.width;
    progress p(nullptr, 100, &bar);
    p.setMaximum(r.maximum);
    EXPECT_EQ(p.valueDivisor, r.divisor);
    EXPECT_EQ(bar.barMaximum, r.barMaximum);
  }
}

TEST(progress, valueIsScaledTruncatedAndWrittenOnlyWhenItsStepChanges) {
  fakeProgressBar bar;
  progress p(nullptr, 100, &bar);
  // The divisor becomes 5: 500 gives step 100, 504 gives 100.8, cut to 100, and 509.9 gives
  // 101.98, cut to 101.
  p.setMaximum(1000);
  p.setValue(500);
  EXPECT_EQ(bar.barValue, 100);
  p.setValue(504);  // still step 100
  EXPECT_EQ(bar.valueWrites, 1);
  p.setValue(509.9);
  EXPECT_EQ(bar.barValue, 101);
  p.setValue(-3);
  EXPECT_EQ(bar.barValue, 0);
  p.setValue(1e300);
  EXPECT_EQ(bar.barValue, std::numeric_limits<int>::max());
  // One write each for 500, 509.9, -3 and 1e300; 504 caused none.
  EXPECT_EQ(bar.valueWrites, 4);
}

TEST(progress, startShowsTheValueAtOnceThenPollsUntilStopped) {
  testApplication();
  fakeProgressBar bar;
  countingClient client;
  client.value = 42;
  progress p(&client, 5, &bar);
  p.setMaximum(100);
  p.start();
  EXPECT_EQ(client.calls, 1);
  EXPECT_EQ(bar.barValue, 42);
  client.value = 77;
  // One call came from start, so at least two must come from the timer.
  EXPECT_TRUE(QTest::qWaitFor([&] { return client.calls >= 3; }, kOutcomeWaitMs));
  EXPECT_EQ(bar.barValue, 77);
  p.stop();
  const int calls = client.calls;
  // Six periods of 5 ms, time enough for a timer still running to poll again.
  QTest::qWait(30);
  EXPECT_EQ(client.calls, calls);
  EXPECT_EQ(bar.barValue, 77);  // the bar keeps its last value while stopped
}

TEST(sendProgress, showsAndHidesTheCaptionWithTheBarAndPollsEvery250Ms) {
  fakeProgressBar bar;
  fakeCaption caption;
  sendProgress p(&bar, &caption);
  EXPECT_EQ(p.client, nullptr);
  p.setVisible(true);
  EXPECT_TRUE(bar.visible && caption.visible);
  p.setVisible(false);
  EXPECT_FALSE(bar.visible || caption.visible);
  caption.visible = true;
  EXPECT_FALSE(p.getVisible());  // the bar's visibility only
  EXPECT_EQ(sendProgress::period, 250);
}

}  // namespace
}  // namespace quillet
