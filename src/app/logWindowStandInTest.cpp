#include <gtest/gtest.h>

#include "app/logWindowStandIn.h"
#include "core/logger.h"
#include "core/ui/uiTestApp.h"

namespace quillet {
namespace {

// The logger measures the field by its length alone: it must be the length of its text, line
// ends and the cut included.
TEST(logWindowStandInTest, lengthIsThatOfTheTextAsTheLoggerWritesAndCutsIt) {
  uiTestApp();
  logWindowStandIn view;
  logger log;
  log.myEditField = &view;
  EXPECT_EQ(view.length(), 0);
  for (int i = 0; i < 400; ++i) {
    log.log(4, QStringLiteral("c"), QString(80, 'x') + QStringLiteral("\r\nsecond line"));
    ASSERT_EQ(view.length(), view.text().size()) << i;
  }
  EXPECT_LE(view.length(), logger::viewLimit + 200);
  EXPECT_TRUE(view.text().endsWith(QStringLiteral("second line\n")));
}

}  // namespace
}  // namespace quillet
