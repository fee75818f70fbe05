/*
 * Checks the about box as it opens, closes and moves. One test runs it modally through init(); the
 * others build a box directly and call its steps by hand, so no timer has to run.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTest>

#include "app/WindowAbout.h"
#include "core/ui/uiTestApp.h"

namespace quillet {
namespace {

class aboutTest : public ::testing::Test {
 protected:
  aboutTest() { uiTestApp(); }
};

TEST_F(aboutTest, initShowsTheVersionModallyAndAClickClosesIt) {
  QCoreApplication::setApplicationVersion("5.0.1");
  QPointer<WindowAbout> box = &WindowAbout::instance();
  EXPECT_EQ(&WindowAbout::instance(), box.data());
  QString shown;
  // Starts as true, so the check below also fails if the callback never ran.
  bool animated = true;
  // Has to be set up before init(), which does not return until the box is closed.
  whenModalShows([&](QWidget* modal) {
    auto* about = dynamic_cast<WindowAbout*>(modal);
    ASSERT_TRUE(about);
    shown = about->version->text();
    animated = about->Timer1.isActive();
    QTest::mouseClick(about->Canvas1, Qt::LeftButton, Qt::NoModifier, QPoint(200, 100));
  });
  box->init();
  EXPECT_EQ(shown, "v5.0.1");
  EXPECT_FALSE(animated);  // opened without Alt: still
  // Carries out deletions still waiting in the event queue before the pointer is checked.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(box.isNull());
}

TEST_F(aboutTest, stillBoxKeepsLogoAndCreditsWaitingBeyondTheStrip) {
  WindowAbout box;
  EXPECT_EQ(box.size(), QSize(394, 214));
  EXPECT_EQ(box.logo->pos(), QPoint(81, 23));
  EXPECT_EQ(box.x, 489);
  EXPECT_GT(box.theStringLength, 0);
  EXPECT_FALSE(box.Canvas2->isEnabled());
}

TEST_F(aboutTest, boxShowsTheProgramsNameBesideTheLogo) {
  WindowAbout box;
  const QImage shown = box.grab().toImage();
  // Right of the logo and above the version: the columns that hold dark ink, in runs of one
  // letter or figure each; "Quillet 5" has eight.
  const QRect nameRoom(150, 20, 240, 70);
  int runs = 0;
  bool inRun = false;
  for (int x = nameRoom.left(); x <= nameRoom.right(); ++x) {
    bool ink = false;
    // One dark pixel is enough for a column, so the search down stops there.
    for (int y = nameRoom.top(); y <= nameRoom.bottom() && !ink; ++y)
      ink = qGray(shown.pixel(x, y)) < 100;
    if (ink && !inRun) ++runs;
    inRun = ink;
  }
  // The range leaves room for letters that touch or break apart when drawn.
  EXPECT_GE(runs, 7);
  EXPECT_LE(runs, 10);
}

TEST_F(aboutTest, creditsScrollOnePixelATickAndStartAgainOnceGone) {
  WindowAbout box;
  box.theStringLength = 50;
  for (int i = 0; i < 10; ++i) box.Timer1_Action();
  EXPECT_EQ(box.x, 479);
  // One more step gives -51, which is below -50, so the text starts again at 489.
  box.x = -50;
  box.Timer1_Action();
  EXPECT_EQ(box.x, 489);
}

TEST_F(aboutTest, logoTurnsAtTheSidesAndNeverComesToRestOnTheBottom) {
  WindowAbout box;
  box.Event_Open();
  int turns = 0, bounces = 0;
  double lastDx = box.dx, lastDy = box.dy;
  for (int tick = 0; tick < 5000; ++tick) {
    box.Timer1_Action();
    const QPoint at = box.logo->pos();
    EXPECT_GT(at.x(), -box.logo->width()) << tick;
    EXPECT_LT(at.x(), box.width() + 2) << tick;
    if (box.dx != lastDx) ++turns;
    // A bounce is a change from falling to rising between two ticks; the turn at the top goes the
    // other way and is not counted.
    if (lastDy > 0 && box.dy < 0) ++bounces;
    lastDx = box.dx;
    lastDy = box.dy;
  }
  EXPECT_GE(turns, 4);
  EXPECT_GE(bounces, 20);
  // Late in the run it still leaves the bottom at speed.
  double fastest = 0;
  // Upward speed is negative, so -dy is largest when the logo leaves the bottom fastest.
  for (int tick = 0; tick < 200; ++tick) {
    box.Timer1_Action();
    fastest = std::max(fastest, -box.dy);
  }
  EXPECT_GE(fastest, 5.0);
}

}  // namespace
}  // namespace quillet
