/*
 * Steps the throbber by hand through Event_Action, without waiting for the timer, and checks the
 * run of levels, the resumption after a stop, the colours at both ends and the layer's place over
 * the well.
 */
#include <gtest/gtest.h>

#include <QWidget>
#include <vector>

#include "core/ui/uiTestApp.h"
#include "mainwindow/AttachmentThrobber.h"
#include "mainwindow/throbberOverlay.h"

namespace quillet {
namespace {

std::vector<int32_t> levels(AttachmentThrobber& throbber, int steps) {
  std::vector<int32_t> seen;
  for (int i = 0; i < steps; ++i) {
    throbber.Event_Action();
    seen.push_back(throbber.pulseLevel);
  }
  return seen;
}

TEST(AttachmentThrobber, PulsesBetweenItsBoundsTurningAtEach) {
  uiTestApp();
  QWidget window;
  QWidget well(&window);
  AttachmentThrobber throbber(&well);
  EXPECT_EQ(throbber.period(), 25);
  EXPECT_FALSE(throbber.running());
  const std::vector<int32_t> rise = levels(throbber, 11);
  // Ten steps of 25 reach 250; the eleventh would give 275, so it is held at 255 and the direction
  // turns.
  EXPECT_EQ(rise, (std::vector<int32_t>{25, 50, 75, 100, 125, 150, 175, 200, 225, 250, 255}));
  const std::vector<int32_t> fall = levels(throbber, 11);
  // Ten steps down from 255 give 5; the next would be -20 and is held at 1.
  EXPECT_EQ(fall, (std::vector<int32_t>{230, 205, 180, 155, 130, 105, 80, 55, 30, 5, 1}));
  EXPECT_EQ(levels(throbber, 2), (std::vector<int32_t>{26, 51}));
}

TEST(AttachmentThrobber, StopAndStartGoOnWhereItStopped) {
  uiTestApp();
  QWidget window;
  QWidget well(&window);
  AttachmentThrobber throbber(&well);
  throbber.start();
  EXPECT_TRUE(throbber.running());
  levels(throbber, 12);  // past the top, falling
  throbber.stop();
  EXPECT_FALSE(throbber.running());
  throbber.start();
  // Twelve steps end at 230 on the way down, so one more gives 205; a fresh start would give 25.
  EXPECT_EQ(levels(throbber, 1), std::vector<int32_t>{205});
}

TEST(AttachmentThrobber, OutlineColourRunsFromAlmostWhiteToRed) {
  uiTestApp();
  QWidget window;
  QWidget well(&window);
  AttachmentThrobber throbber(&well);
  struct {
    int32_t level;
    QColor colour;
  } const cases[] = {{255, QColor(255, 0, 0)}, {1, QColor(255, 254, 254)}};
  // Level 1 is a saturation of 1/255, which leaves green and blue at 254.
  for (const auto& c : cases) {
    throbber.pulseLevel = c.level;
    throbber.draw();
    EXPECT_EQ(throbber.overlay()->outlineColor().rgb(), c.colour.rgb()) << c.level;
  }
}

TEST(AttachmentThrobber, OutlineLiesOnePixelInsideTheWellOnALayerThatTakesNoPress) {
  uiTestApp();
  QWidget window;
  window.resize(582, 465);
  QWidget well(&window);
  well.setGeometry(241, 5, 56, 28);
  AttachmentThrobber throbber(&well);
  throbberOverlay* layer = throbber.overlay();
  ASSERT_NE(layer, nullptr);
  EXPECT_TRUE(layer->testAttribute(Qt::WA_TransparentForMouseEvents));
  // The well's corner at 241, 5 carries the outline's own corner 1, 1 to 242, 6 in the window.
  const QRect outline = layer->outlineRect().translated(layer->mapTo(&window, QPoint(0, 0)));
  EXPECT_EQ(outline, QRect(242, 6, 54, 26));
  // The layer follows the well when the well's width changes with its icons.
  well.resize(88, 28);
  EXPECT_EQ(layer->outlineRect(), QRect(1, 1, 86, 26));
}

}  // namespace
}  // namespace quillet
