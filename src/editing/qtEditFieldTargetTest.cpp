// A long paste into an undoable field: by slices, whole, undone as one step, and edited
// afterwards as the text it is, wherever the field cut its long lines.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QElapsedTimer>
#include <QTest>
#include <QTextBlock>

#include "core/ui/eventLoopTurns.h"
#include "core/ui/uiTestApp.h"
#include "editing/editFieldUndoable.h"

namespace quillet {
namespace {

// What a person waits for at most before a program seems hung, whatever the machine's load.
constexpr qint64 kLongestTurnMs = 2'000;
// What a whole paste of the texts below may take, a sanitizer build on a busy machine included.
constexpr qint64 kWholePasteMs = 120'000;

// `text` as the field gives it: lines ended by CR.
QString asField(QString text) { return text.replace('\n', '\r'); }

// A log: many short lines, with a character of two halves here and there.
QString manyLines(int lines) {
  QString text;
  for (int i = 0; i < lines; ++i)
    text += QStringLiteral("12:00:%1 line %2 of the log \U0001F600 done\n").arg(i % 60).arg(i);
  return text;
}

class longPasteTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { uiTestApp(); }
  longPasteTest() {
    field.setMultiLine(true);
    field.resize(375, 125);
    field.show();
  }

  // Pastes `text` through the Edit menu and turns the event loop until it is in: the most one
  // turn changed and read, the paste's own call included, and the longest turn.
  struct seen {
    qsizetype most = 0;
    qint64 longestMs = 0;
  };
  seen paste(const QString& text) {
    QGuiApplication::clipboard()->setText(text);
    seen s;
    eventLoopTurns::charactersWorked worked(*field.document());
    QElapsedTimer turn;
    turn.start();
    field.menuHandler("EditPaste");
    s.most = worked.take();
    s.longestMs = turn.elapsed();
    QElapsedTimer whole;
    whole.start();
    while (field.pasting() && whole.elapsed() < kWholePasteMs) {
      turn.restart();
      QCoreApplication::processEvents();
      s.longestMs = std::max(s.longestMs, turn.elapsed());
      s.most = std::max(s.most, worked.take());
    }
    EXPECT_FALSE(field.pasting()) << "the paste did not end within " << kWholePasteMs << " ms";
    return s;
  }

  editFieldUndoable field;
};

// The texts that held the program for minutes go in a slice per turn, and the field then holds
// exactly what was pasted, undone in one step and redone whole.
TEST_F(longPasteTest, ALongPasteGoesInBySlicesWholeAndUndoesInOneStep) {
  QString oneLine = eventLoopTurns::unbrokenLine(300'000);
  oneLine.insert(3 * 1024 - 1, QStringLiteral(u"\U0001F600"));  // across where a cut would fall
  const struct {
    const char* name;
    QString text;
  } shapes[] = {
      {"one long line", oneLine},
      {"many short lines", manyLines(8'000)},
      {"a long line between short ones", manyLines(20) + eventLoopTurns::unbrokenLine(40'000) +
                                             QStringLiteral(" end\r\n") + manyLines(20)},
  };
  for (const auto& shape : shapes) {
    SCOPED_TRACE(shape.name);
    field.setText(QStringLiteral("before  after"));
    field.core().forgetHistory();
    field.core().target().setSelStart(7);
    const seen s = paste(shape.text);
    EXPECT_LE(s.most, eventLoopTurns::kTurnMost);
    EXPECT_LT(s.longestMs, kLongestTurnMs);
    // A CR LF is the one break the field makes of it.
    QString expected = shape.text;
    expected.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    ASSERT_TRUE(field.text() == asField("before " + expected + " after"));
    EXPECT_TRUE(field.plainText() == "before " + expected + " after");
    EXPECT_EQ(field.core().target().selStart(), 7 + expected.size()) << "the caret after it";
    field.core().editUndo();
    EXPECT_EQ(field.text(), QStringLiteral("before  after"));
    EXPECT_FALSE(field.core().canUndo());
    field.core().editRedo();
    for (int turns = 0; field.pasting() && turns < 100'000; ++turns)
      QCoreApplication::processEvents();
    EXPECT_TRUE(field.text() == asField("before " + expected + " after"));
  }
}

// Keys, a second paste and commands that come while a paste goes in wait for it, in the order
// they came: nothing goes in the middle of it, nothing is lost, and each is its own step.
TEST_F(longPasteTest, WhatComesDuringAPasteFollowsIt) {
  const QString first = eventLoopTurns::unbrokenLine(200'000);
  const QString second = manyLines(3'000);
  QGuiApplication::clipboard()->setText(first);
  field.menuHandler("EditPaste");
  ASSERT_TRUE(field.pasting());
  QTest::keyClicks(&field, "ab");
  QGuiApplication::clipboard()->setText(second);
  field.menuHandler("EditPaste");
  QTest::keyClick(&field, Qt::Key_Backspace);
  QString sent;
  field.core().deferWhileBusy([&] { sent = field.text(); });
  EXPECT_LT(field.text().size(), first.size()) << "not all in at once";
  for (int turns = 0; field.core().waits() && turns < 100'000; ++turns)
    QCoreApplication::processEvents();
  QString expected = first + "ab" + second;
  expected.chop(1);  // the backspace
  EXPECT_TRUE(field.text() == asField(expected));
  EXPECT_TRUE(sent == asField(expected)) << "a send asked meanwhile reads the whole text";
  field.core().editUndo();  // the backspace
  field.core().editUndo();  // the second paste
  EXPECT_TRUE(field.text() == asField(first + "ab"));
  field.core().editUndo();  // the typing
  field.core().editUndo();  // the first paste
  EXPECT_EQ(field.text(), QString());
}

// Where the field cut a long line, places, selections and edits are those of the text: the
// breaks it added are no characters of it, and a break typed into a cut line is a line break.
TEST_F(longPasteTest, ACutLineIsEditedAsTheTextItIs) {
  const QString line = eventLoopTurns::unbrokenLine(5'000) + QStringLiteral(" a blank") +
                       eventLoopTurns::unbrokenLine(3'000);
  field.setText(line);
  ASSERT_GT(field.document()->blockCount(), 4) << "the line is shown cut";
  QString model = line;
  auto& target = field.core().target();
  const struct {
    int at;
    int length;
    const char* typed;
  } edits[] = {
      {1024, 0, "\r"},      // a line break where a break was added
      {1023, 3, ""},        // a deletion across a cut
      {2047, 0, "xy"},      // typing at a cut
      {3000, 2500, "\r"},   // a selection over several cuts replaced by a line break
      {10, 1, ""},          // a deletion in the first block
      {4000, 0, "tail\r"},  // text after a break added
  };
  for (const auto& e : edits) {
    SCOPED_TRACE(e.at);
    target.setSelStart(e.at);
    target.setSelLength(e.length);
    EXPECT_EQ(target.selStart(), e.at);
    EXPECT_EQ(target.selLength(), e.length);
    EXPECT_EQ(target.selText(), model.mid(e.at, e.length));
    if (QString(e.typed).isEmpty())
      field.core().deleteText(0);
    else
      field.core().insertText(e.typed, true);
    model.replace(e.at, e.length, e.typed);
    ASSERT_EQ(field.text(), model);
    EXPECT_EQ(target.selStart(), e.at + int(strlen(e.typed)));
  }
  // Undone step by step, back to the line as it was set.
  for (size_t k = 0; k < std::size(edits); ++k) field.core().editUndo();
  EXPECT_EQ(field.text(), line);
}

}  // namespace
}  // namespace quillet
