// What the log window is filled from when it is made late must read as the window's own field
// would have after the same text and lines: the same length, the same cuts, the same text.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "admin/logTextField.h"
#include "app/logBacklog.h"
#include "core/logger.h"
#include "core/testFiles.h"
#include "core/ui/uiTestApp.h"

namespace quillet {
namespace {

// The field's text with its paragraph breaks as the backlog holds them.
QString asHeld(const logTextField& field) {
  return field.toPlainText().replace(QLatin1Char('\n'), QLatin1Char('\r'));
}

TEST(logBacklog, readsAsTheWindowsFieldAfterTheSameTextAndLines) {
  uiTestApp();
  // Line ends of every kind the field takes as one break, and a surrogate pair.
  const QString starts[] = {"", "one\r\ntwo\r\n", "a\rb\nc\r\n\r\nd", QString::fromUtf8("x\u2029y"),
                            QString::fromUtf8("\U0001F600 pair\r\n")};
  for (const QString& start : starts) {
    SCOPED_TRACE(start.toStdString());
    QTemporaryDir dir;
    ASSERT_TRUE(testFiles::writeFile(dir.filePath("log"), start.toUtf8()));
    logBacklog held(dir.path());
    logTextField field;
    field.insertText(start);
    held.insertText("started\r");
    field.insertText("started\r");
    EXPECT_EQ(held.length(), field.length());
    EXPECT_EQ(held.text(), asHeld(field));

    // Enough lines through two loggers to pass the view's limit and be cut more than once.
    logger toHeld, toField;
    toHeld.myEditField = &held;
    toField.myEditField = &field;
    const QDateTime at(QDate(2026, 1, 2), QTime(3, 4, 5));
    toHeld.currentDateTime = toField.currentDateTime = [at] { return at; };
    for (int i = 0; i < 1500; ++i) {
      const QString line =
          QStringLiteral("line %1 \U0001F600 of some length to fill the view").arg(i);
      toHeld.log(1, "test", line);
      toField.log(1, "test", line);
    }
    EXPECT_LT(held.length(), logger::viewLimit + 100);
    EXPECT_EQ(held.length(), field.length());
    EXPECT_EQ(held.text(), asHeld(field));
  }
}

TEST(logBacklog, startsEmptyWithoutALogFile) {
  QTemporaryDir dir;
  EXPECT_EQ(logBacklog(dir.path()).text(), QString());
  EXPECT_EQ(logBacklog(QString()).text(), QString());
}

}  // namespace
}  // namespace quillet
