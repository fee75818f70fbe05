#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QImage>
#include <QStyleHints>
#include <QTest>
#include <QTextEdit>

#include "app/caretBlinkTimeout.h"
#include "core/testApplication.h"
#include "core/ui/uiTestApp.h"

namespace quillet {
namespace {

using namespace std::chrono_literals;

// Counts the blinks of the focused field's caret: the timer events of Qt's text control.
class blinkCounter : public QObject {
 public:
  blinkCounter() { QCoreApplication::instance()->installEventFilter(this); }
  ~blinkCounter() override { QCoreApplication::instance()->removeEventFilter(this); }
  int blinksWithin(int ms) {
    blinks = 0;
    QTest::qWait(ms);
    return blinks;
  }
  int blinks = 0;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Timer && watched->inherits("QWidgetTextControl")) ++blinks;
    return false;
  }
};

class caretBlinkTimeoutTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A quick desktop blink (a change every 20 ms) so that a few tenths of a second show it.
    QGuiApplication::styleHints()->setCursorFlashTime(40);
    field.resize(200, 60);
    field.show();
    field.activateWindow();
    field.setFocus();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&field, kOutcomeWaitMs));
  }
  void TearDown() override { QGuiApplication::styleHints()->setCursorFlashTime(1000); }

  // The blinks themselves are the clock the stop is timed on: a busy machine may make a blink
  // late, never more of them, so a bound in blinks holds on any machine. The most blinks in
  // `period`: one change every 20 ms.
  static int blinksIn(std::chrono::milliseconds period) { return int(period / 20ms); }

  // Whether the caret stands drawn in the field now: its rectangle holds a text-coloured pixel.
  bool caretDrawn() {
    const QImage shot = field.viewport()->grab().toImage();
    const QRect caret = field.cursorRect().intersected(shot.rect());
    for (int y = caret.top(); y <= caret.bottom(); ++y)
      for (int x = caret.left(); x <= caret.right(); ++x)
        if (qGray(shot.pixel(x, y)) < 128) return true;
    return false;
  }

  QApplication& app = uiTestApp();
  QTextEdit field;
  blinkCounter counter;
};

// The caret's blinks are counted while it blinks, and the stop is timed from before what it is
// counted from: a busy machine may hold the test back for any time, never the stop sooner.
TEST_F(caretBlinkTimeoutTest, StopsAfterTheTimeoutWithTheCaretShownAndBlinksAgainOnAKey) {
  QElapsedTimer sinceStart;
  sinceStart.start();
  counter.blinks = 0;
  caretBlinkTimeout blink(1000ms);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !blink.isBlinking(); }, kOutcomeWaitMs));
  EXPECT_GE(sinceStart.elapsed(), 1000);
  EXPECT_GE(counter.blinks, 3);
  // At the timeout, give or take a few blinks: well before half as long again.
  EXPECT_LE(counter.blinks, blinksIn(1500ms));
  EXPECT_EQ(counter.blinksWithin(300), 0);
  EXPECT_TRUE(caretDrawn());

  QTest::keyClick(&field, Qt::Key_A);
  EXPECT_TRUE(blink.isBlinking());
  counter.blinks = 0;
  ASSERT_TRUE(QTest::qWaitFor([&] { return !blink.isBlinking(); }, kOutcomeWaitMs));
  EXPECT_GE(counter.blinks, 3);
  EXPECT_LE(counter.blinks, blinksIn(1500ms));
}

TEST_F(caretBlinkTimeoutTest, InputWithinTheTimeoutPutsTheStopOff) {
  caretBlinkTimeout blink(3000ms);
  QTest::qWait(2000);
  QElapsedTimer sinceClick;
  sinceClick.start();
  QTest::mouseClick(field.viewport(), Qt::LeftButton);
  counter.blinks = 0;
  // Past the timeout counted from the start, within it counted from the click.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !blink.isBlinking(); }, kOutcomeWaitMs));
  EXPECT_GE(sinceClick.elapsed(), 3000);
  EXPECT_GE(counter.blinks, 2);
  EXPECT_LE(counter.blinks, blinksIn(4500ms));
}

TEST_F(caretBlinkTimeoutTest, LeavesTheDesktopsSettingAsItWas) {
  {
    caretBlinkTimeout blink(100ms);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !blink.isBlinking(); }, kOutcomeWaitMs));
  }
  EXPECT_EQ(QGuiApplication::styleHints()->cursorFlashTime(), 40);

  // A desktop that wants no blinking keeps it so, input or not.
  QGuiApplication::styleHints()->setCursorFlashTime(0);
  {
    caretBlinkTimeout blink(100ms);
    QTest::keyClick(&field, Qt::Key_A);
    QTest::qWait(150);
    EXPECT_EQ(QGuiApplication::styleHints()->cursorFlashTime(), 0);
  }
  EXPECT_EQ(QGuiApplication::styleHints()->cursorFlashTime(), 0);
}

}  // namespace
}  // namespace quillet
