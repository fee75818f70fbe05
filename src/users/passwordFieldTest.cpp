/*
 * Drives the field with simulated keys and the clipboard, to check that its text does not get out
 * and that refused characters do not get in.
 */
#include <gtest/gtest.h>

#include <QClipboard>
#include <QTest>

#include "core/ui/uiTestApp.h"
#include "users/passwordField.h"

namespace quillet {
namespace {

TEST(passwordField, keepsWhatIsTypedOffTheClipboardAndOutOfTheUndoHistory) {
  uiTestApp();
  passwordField field;
  // A known text here shows whether copy or cut wrote anything.
  QGuiApplication::clipboard()->setText("before");
  QTest::keyClicks(&field, "abc");
  field.selectAll();
  QTest::keySequence(&field, QKeySequence::Copy);
  QTest::keySequence(&field, QKeySequence::Cut);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "before");
  EXPECT_EQ(field.text(), "abc");
  field.clear();
  QTest::keySequence(&field, QKeySequence::Undo);
  EXPECT_EQ(field.text(), "");
  EXPECT_EQ(field.contextMenuPolicy(), Qt::NoContextMenu);
  EXPECT_EQ(field.echoMode(), QLineEdit::Password);
}

TEST(passwordField, refusesSemicolonAndBarTypedOrPasted) {
  uiTestApp();
  passwordField field;
  QTest::keyClicks(&field, "a;b|c");
  EXPECT_EQ(field.text(), "abc");
  // Typed keys are judged one at a time, a paste as a whole: "ok;" must add nothing, not even its
  // "ok".
  for (const char* pasted : {"x;y", "|", "ok;"}) {
    QGuiApplication::clipboard()->setText(pasted);
    QTest::keySequence(&field, QKeySequence::Paste);
    EXPECT_EQ(field.text(), "abc") << pasted;
  }
  QGuiApplication::clipboard()->setText("de");
  QTest::keySequence(&field, QKeySequence::Paste);
  EXPECT_EQ(field.text(), "abcde");
}

}  // namespace
}  // namespace quillet
