/*
 * Checks how a divider bar between two controls limits its moves, picks its direction and reports
 * drags. The limit arithmetic is tested on its own through allowedDelta, while the fixture lays
 * out real widgets whose geometry gives the same limits, 160 and 341. The fixture collects the
 * bar's signals in moves and finished, so a test can compare where the bar stands with what it
 * announced.
 */
#include <gtest/gtest.h>

#include <QMouseEvent>

#include "core/ui/uiTestApp.h"
#include "widgets/divider.h"

namespace quillet {
namespace {

// The result is the part of the request the bar may take: 200 more from 200 is cut to 341 - 200 =
// 141. No value means the bar stands at a limit and is pushed past it, while a bar already
// outside, as at 150, is brought back even by a request of 0.
TEST(divider, limitsTable) {
  // A lying bar at 200; the small control starts at 100 (least 60), the big one ends at 406
  // (least 65): the bar may stand from 160 to 341.
  struct scenario {
    int32_t position, delta;
    std::optional<int32_t> moved;
  } cases[] = {
      {200, -50, -40}, {200, 200, 141}, {200, 10, 10},          {160, -1, std::nullopt},
      {150, 0, 10},    {200, 0, 0},     {341, 5, std::nullopt}, {350, 0, -9},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(divider::allowedDelta(c.position, c.delta, 100, 60, 406, 65), c.moved)
        << c.position << " by " << c.delta;
  }
  // Both limits broken (the controls leave no room): both corrections apply, from the request.
  EXPECT_EQ(divider::allowedDelta(200, 0, 190, 60, 250, 65), 50 - 15);
}

class dividerTest : public ::testing::Test {
 protected:
  // The widgets below are members: the application must come first.
  static void SetUpTestSuite() { uiTestApp(); }
  void SetUp() override {
    window.resize(400, 500);
    top.setGeometry(10, 100, 300, 94);
    bar.setGeometry(10, 200, 300, 6);
    bottom.setGeometry(10, 206, 300, 200);
    QObject::connect(&bar, &divider::doMove, [this](int32_t d) { moves.push_back(d); });
    QObject::connect(&bar, &divider::dragFinished, [this] { ++finished; });
    bar.smallC = &top;
    bar.bigC = &bottom;
    bar.smallMin = 60;
    bar.bigMin = 65;
  }
  // The y is local to the bar, and the global position follows from where the bar stands at the
  // call.
  void mouse(QEvent::Type type, int y) {
    QMouseEvent e(type, QPointF(5, y), bar.mapToGlobal(QPointF(5, y)), Qt::LeftButton,
                  type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                  Qt::NoModifier);
    QCoreApplication::sendEvent(&bar, &e);
  }
  QWidget window;
  QWidget top{&window}, bottom{&window};
  divider bar{&window};
  std::vector<int32_t> moves;
  int finished = 0;
};

TEST_F(dividerTest, shapeDecidesTheDirection) {
  bar.Open();
  EXPECT_FALSE(bar.isVertical());
  divider upright(&window);
  upright.setGeometry(0, 0, 6, 200);
  upright.Open();
  EXPECT_TRUE(upright.isVertical());
  divider square(&window);
  square.setGeometry(0, 0, 20, 20);
  square.Open();
  EXPECT_FALSE(square.isVertical());
}

TEST_F(dividerTest, movesWithinLimitsAndTellsTheWindow) {
  bar.Open();
  bar.moveDivider(-50, true, false);
  EXPECT_EQ(bar.y(), 160);
  bar.moveDivider(-5, true, false);  // at the limit already: nothing
  bar.moveDivider(-50, false, true);
  EXPECT_EQ(bar.y(), 110);
  bar.moveDivider(0, true, false);  // back within the limits
  EXPECT_EQ(bar.y(), 160);
  // The unlimited move to 110 is absent: only the two limited moves were announced.
  EXPECT_EQ(moves, (std::vector<int32_t>{-40, 50}));

  bar.smallC = nullptr;
  bar.moveDivider(30, true, true);
  EXPECT_EQ(bar.y(), 160);
}

TEST_F(dividerTest, withoutControlsNothingMoves) {
  divider lone(&window);
  lone.setGeometry(0, 50, 100, 6);
  lone.Open();
  lone.moveDivider(20, true, true);
  EXPECT_EQ(lone.y(), 50);
}

TEST_F(dividerTest, dragMovesByTheMouseTravelAndReleaseFinishesOnce) {
  bar.Open();
  bar.smallC = &top;
  bar.bigC = &bottom;
  mouse(QEvent::MouseButtonPress, 3);
  mouse(QEvent::MouseMove, 13);
  EXPECT_EQ(bar.y(), 210);
  mouse(QEvent::MouseButtonRelease, 3);
  EXPECT_EQ(moves, (std::vector<int32_t>{10}));
  EXPECT_EQ(finished, 1);
}

}  // namespace
}  // namespace quillet
