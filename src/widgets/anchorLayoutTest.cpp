#include <gtest/gtest.h>

#include <QLabel>

#include "core/ui/uiTestApp.h"
#include "widgets/anchorLayout.h"

namespace quillet {
namespace {

TEST(anchorLayout, controlsFollowTheEdgesTheyLockTo) {
  uiTestApp();
  QWidget window;
  auto* layout = new anchorLayout(&window, QSize(400, 300));
  QWidget fixed, movesRight, stretches, movesDown, fills;
  layout->add(&fixed, {20, 10, 60, 20});
  layout->add(&movesRight, {320, 10, 60, 20}, anchorLayout::lockRight | anchorLayout::lockTop);
  layout->add(&stretches, {20, 40, 360, 20},
              anchorLayout::lockLeft | anchorLayout::lockRight | anchorLayout::lockTop);
  layout->add(&movesDown, {320, 260, 60, 20}, anchorLayout::lockRight | anchorLayout::lockBottom);
  layout->add(&fills, {20, 70, 360, 180}, anchorLayout::lockAll);
  window.resize(500, 350);
  window.show();
  QCoreApplication::sendPostedEvents();
  layout->activate();
  EXPECT_EQ(fixed.geometry(), QRect(20, 10, 60, 20));
  EXPECT_EQ(movesRight.geometry(), QRect(420, 10, 60, 20));
  EXPECT_EQ(stretches.geometry(), QRect(20, 40, 460, 20));
  EXPECT_EQ(movesDown.geometry(), QRect(420, 310, 60, 20));
  EXPECT_EQ(fills.geometry(), QRect(20, 70, 460, 230));

  // A control the program moves keeps its new place relative to the present size.
  layout->setItemGeometry(&fills, {20, 100, 460, 200});
  window.resize(400, 300);
  layout->activate();
  EXPECT_EQ(fills.geometry(), QRect(20, 100, 360, 150));
  EXPECT_EQ(anchorLayout::of(&fills), layout);
}

TEST(anchorLayout, aControlIsNeverSmallerThanItsText) {
  uiTestApp();
  QWidget window;
  auto* layout = new anchorLayout(&window, QSize(200, 100));
  QLabel label("A rather long caption that needs room");
  layout->add(&label, {10, 10, 20, 5});
  window.resize(200, 100);
  layout->activate();
  EXPECT_GE(label.width(), label.minimumSizeHint().width());
  EXPECT_GE(label.height(), label.minimumSizeHint().height());
}

}  // namespace
}  // namespace quillet
