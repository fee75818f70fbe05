#include <gtest/gtest.h>

#include <QWidget>
#include <memory>

#include "core/sendProgress.h"
#include "core/ui/qtProgressBarView.h"
#include "core/ui/qtStaticTextView.h"
#include "core/ui/uiTestApp.h"

namespace quillet {
namespace {

TEST(qtProgressBarView, sendProgressDrivesARealBarAndCaption) {
  uiTestApp();
  QWidget window;
  auto ownedBar = std::make_unique<QProgressBar>(&window);
  QProgressBar* bar = ownedBar.get();
  auto* label = new QLabel(QStringLiteral("<b>Sending...</b>"), &window);
  bar->setFixedWidth(200);
  qtProgressBarView barView(bar);
  qtStaticTextView captionView(label);
  sendProgress display(&barView, &captionView);

  display.setMaximum(1000);
  display.setValue(500);
  EXPECT_EQ(bar->maximum(), 200);
  EXPECT_EQ(bar->value(), 100);

  // Visibility is the widgets' own flag: it holds before their window is ever shown.
  display.setVisible(true);
  EXPECT_TRUE(display.getVisible());
  EXPECT_TRUE(captionView.isVisible());
  display.setVisible(false);
  EXPECT_TRUE(bar->isHidden() && label->isHidden());
  EXPECT_EQ(label->textFormat(), Qt::PlainText);
  EXPECT_EQ(captionView.text(), QStringLiteral("<b>Sending...</b>"));

  ownedBar.reset();
  EXPECT_EQ(barView.width(), 0);
  barView.setValue(3);  // a bar gone with its window is ignored
}

}  // namespace
}  // namespace quillet
