/*
 * Runs the modal prompt once per way of answering it and compares init's result with the expected
 * one.
 */
#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>
#include <functional>

#include "core/ui/uiTestApp.h"
#include "users/WindowNeedPassword.h"

namespace quillet {
namespace {

TEST(WindowNeedPassword, onlyOkOrReturnGoesOnAndEscapeDoesNothing) {
  uiTestApp();
  const struct {
    const char* what;
    std::function<void(WindowNeedPassword&)> answer;
    bool ok;
  } rows[] = {
      {"OK", [](WindowNeedPassword& d) { d.ok_but->click(); }, true},
      {"Return", [](WindowNeedPassword& d) { QTest::keyClick(&d, Qt::Key_Return); }, true},
      {"Cancel", [](WindowNeedPassword& d) { d.cancel_but->click(); }, false},
      {"close box", [](WindowNeedPassword& d) { d.close(); }, false},
      {"Escape, then Cancel",
       [](WindowNeedPassword& d) {
         QTest::keyClick(&d, Qt::Key_Escape);
         // Still visible means Escape did not end the dialog; the Cancel after it is what lets
         // init return.
         EXPECT_TRUE(d.isVisible());
         d.cancel_but->click();
       },
       false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    WindowNeedPassword dialog;
    // Arranged before init is called, because init blocks in its own event loop until the dialog
    // is answered.
    whenModalShows([&](QWidget*) { row.answer(dialog); });
    EXPECT_EQ(dialog.init(), row.ok);
  }
}

}  // namespace
}  // namespace quillet
