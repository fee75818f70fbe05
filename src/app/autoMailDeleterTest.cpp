#include <gtest/gtest.h>

#include <QCoreApplication>

#include "app/autoMailDeleter.h"
#include "core/ui/uiTestApp.h"

namespace quillet {
namespace {

TEST(autoMailDeleterTest, firesOnceAndIsArmedAgainOnlyAfterItsAction) {
  uiTestApp();
  int runs = 0;
  bool armedDuringAction = true;
  autoMailDeleter* self = nullptr;
  autoMailDeleter deleter([&] {
    ++runs;
    // The first run's question may stay open for hours: nothing may be due meanwhile.
    armedDuringAction = self->isActive();
  });
  self = &deleter;
  EXPECT_TRUE(deleter.isActive());
  EXPECT_EQ(deleter.interval(), autoMailDeleter::firstDelay);

  deleter.Event_Action();
  EXPECT_EQ(runs, 1);
  EXPECT_FALSE(armedDuringAction);
  EXPECT_TRUE(deleter.isActive());
  EXPECT_EQ(deleter.interval(), autoMailDeleter::period);
}

}  // namespace
}  // namespace quillet
