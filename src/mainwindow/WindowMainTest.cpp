#include <gtest/gtest.h>

#include "mainwindow/WindowMain.h"
#include "mainwindow/mainWindowParts.h"
#include "mainwindow/mainWindowTestHost.h"

namespace quillet {
namespace {

TEST(WindowMain, isBuiltWithItsThreeComponentsAndShown) {
  mainWindowTestHost host;
  WindowMain window(host);
  EXPECT_TRUE(window.isVisible());
  EXPECT_EQ(window.windowTitle(), QStringLiteral("Quillet"));
  EXPECT_EQ(window.control(QStringLiteral("inBox")), window.transcript().control());
  EXPECT_EQ(window.control(QStringLiteral("dests_lb")), window.recipients().control());
  EXPECT_EQ(window.control(QStringLiteral("attach_well_mac")), window.attachmentWell().control());
  EXPECT_TRUE(host.winStates().defined(QStringLiteral("main")));
}

}  // namespace
}  // namespace quillet
