#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "app/WindowQuitOptions.h"
#include "app/appResources.h"
#include "core/ZQprefs.h"
#include "core/ui/uiTestApp.h"

namespace quillet {
namespace {

TEST(WindowQuitOptionsTest, showsTheProgramsOwnLogo) {
  uiTestApp();
  QTemporaryDir dir;
  ZQprefs prefs(dir.path());
  WindowQuitOptions window(prefs, [] {});
  // The compiled-in picture itself: a picture file beside the program is found only in a build
  // folder, never beside the installed program.
  ASSERT_FALSE(appResources::logoBig().isNull());
  EXPECT_EQ(window.Canvas1->pixmap().cacheKey(), appResources::logoBig().cacheKey());
}

}  // namespace
}  // namespace quillet
