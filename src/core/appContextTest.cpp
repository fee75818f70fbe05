/*
 * Checks the shared context's defaults, which hold until something in the process sets them.
 */
#include "core/appContext.h"

#include <gtest/gtest.h>

namespace quillet {

TEST(appContext, startsWithoutLoggerAndNotQuitting) {
  EXPECT_EQ(theApp().theLog, nullptr);
  EXPECT_FALSE(theApp().quitting);
}

}  // namespace quillet
