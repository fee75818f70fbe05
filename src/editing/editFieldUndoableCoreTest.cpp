/*
 * Drives the core over an in-memory text and a test host, without a widget, and checks text, caret
 * and selection after keys, commands, undo and redo. The buffer reports no changes to the core, so
 * a test can move the caret or replace the text directly and the history stays as it was. What
 * counts as one step is therefore decided by the core, the steps and the caret alone. The last
 * test checks the word lookup by itself.
 */
#include <gtest/gtest.h>

#include "editing/EditFieldDeleteAction.h"
#include "editing/EditFieldInsertAction.h"
#include "editing/editFieldUndoableCore.h"
#include "editing/editFieldUtils.h"
#include "editing/editKeys.h"
#include "editing/testEditFieldHost.h"

namespace quillet {
namespace {

using namespace editKeys;

// The core keeps references to the buffer and the host, so both are declared, and thus
// constructed, before it.
struct fieldFixture : ::testing::Test {
  textBuffer buffer;
  testEditFieldHost host;
  editFieldUndoableCore field{buffer, host};

  // Sends one key per character, so that the merging of single insertions into one step is
  // exercised.
  void type(const QString& keys) {
    for (QChar c : keys) field.keyDownEvent(QString(c), false, false);
  }
  void press(char16_t code, int times = 1) {
    for (int i = 0; i < times; ++i) field.keyDownEvent(key(code), false, false);
  }
  void expectState(const QString& text, int start, int length) {
    EXPECT_EQ(buffer.text(), text);
    EXPECT_EQ(buffer.selStart(), start);
    EXPECT_EQ(buffer.selLength(), length);
  }
  // Called by the tests themselves; it is not the SetUp hook of gtest. It assigns into the same
  // buffer object, which keeps the core's reference valid, and leaves the history alone.
  void setUp(const QString& text, int start, int length) {
    buffer = textBuffer(text);
    buffer.select(start, length);
  }
};

TEST_F(fieldFixture, TypingRunIsOneStep) {
  type("abc");
  expectState("abc", 3, 0);
  field.editUndo();
  expectState("", 0, 0);
  EXPECT_FALSE(field.canUndo());
  field.editRedo();
  expectState("abc", 3, 0);
}

TEST_F(fieldFixture, BackspaceRunIsOneStep) {
  setUp("hello", 5, 0);
  press(backspace, 2);
  expectState("hel", 3, 0);
  auto step = std::dynamic_pointer_cast<EditFieldDeleteAction>(field.history().getLastAction());
  ASSERT_TRUE(step);
  EXPECT_EQ(step->deletedCount(), 2);
  // The first backspace takes "o", the second puts "l" in front of it.
  EXPECT_EQ(step->replacedText, "lo");
  field.editUndo();
  expectState("hello", 5, 0);
  field.editRedo();
  expectState("hel", 3, 0);
}

TEST_F(fieldFixture, TypingOverASelectionRestoresItOnUndo) {
  setUp("hello world", 6, 5);
  type("XY");
  // X replaces "world" and Y extends that same step, so one undo brings the word back, selected
  // again.
  expectState("hello XY", 8, 0);
  field.editUndo();
  expectState("hello world", 6, 5);
  field.editRedo();
  expectState("hello XY", 8, 0);
}

TEST_F(fieldFixture, DeletingASelection) {
  for (char16_t code : {backspace, forwardDelete}) {
    setUp("abcdef", 2, 2);
    // The deletion recorded in the first pass belongs to a text that setUp has just replaced.
    field.history().clear();
    press(code);
    expectState("abef", 2, 0);
    field.editUndo();
    expectState("abcdef", 2, 2);
    // Redo deletes what was captured, whatever is selected by then.
    buffer.select(0, 1);
    field.editRedo();
    expectState("abef", 2, 0);
  }
}

TEST_F(fieldFixture, ForwardDeletesAreSeparateSteps) {
  setUp("abc", 1, 0);
  press(forwardDelete, 2);
  expectState("a", 1, 0);
  field.editUndo();
  // The second delete took "c" and comes back first; the caret stays at 1 throughout.
  expectState("ac", 1, 0);
  field.editUndo();
  expectState("abc", 1, 0);
}

// Both keys return before a step is made: there is nothing before offset 0 and nothing after
// offset 3.
TEST_F(fieldFixture, DeletingAtTheEdgesRecordsNothing) {
  setUp("abc", 0, 0);
  press(backspace);
  buffer.select(3, 0);
  press(forwardDelete);
  expectState("abc", 3, 0);
  EXPECT_FALSE(field.canUndo());
}

// Three steps: "abc" in, "bc" out, "x" in. The "x" cannot join the first insertion, because the
// newest step is the deletion.
TEST_F(fieldFixture, TypingBackspacingTyping) {
  type("abc");
  press(backspace, 2);
  type("x");
  expectState("ax", 2, 0);
  field.editUndo();
  expectState("a", 1, 0);
  field.editUndo();
  expectState("abc", 3, 0);
  field.editUndo();
  expectState("", 0, 0);
}

TEST_F(fieldFixture, MovingTheCaretStartsANewStep) {
  type("ab");
  // The newest insertion ends at 2, so with the caret at 0 the "x" becomes a step of its own.
  buffer.select(0, 0);
  type("x");
  field.editUndo();
  expectState("ab", 0, 0);
}

TEST_F(fieldFixture, BackspaceAfterDeletingASelectionStartsANewStep) {
  setUp("abcdef", 2, 2);
  press(backspace);  // the selection goes
  press(backspace);  // then "b"
  expectState("aef", 1, 0);
  field.editUndo();
  expectState("abef", 2, 0);
  field.editUndo();
  expectState("abcdef", 2, 2);
}

TEST_F(fieldFixture, AnyRecordedChangeEmptiesTheRedoList) {
  type("hello");
  host.clipboard = " world";
  // A paste is forced into a new step. Once it is undone, the typing step is the newest again and
  // the caret stands at its end, so the next key extends it.
  field.editPaste();
  field.editUndo();
  EXPECT_TRUE(field.canRedo());
  type("!");  // extends the typing step, which is a recorded change too
  expectState("hello!", 6, 0);
  EXPECT_FALSE(field.canRedo());
  field.editUndo();
  expectState("", 0, 0);

  type("ab");
  field.editUndo();
  buffer.select(0, 0);
  type("z");
  EXPECT_FALSE(field.canRedo());
}

TEST_F(fieldFixture, UndoAndRedoWithEmptyListsChangeNothing) {
  setUp("abc", 1, 1);
  field.editUndo();
  field.editRedo();
  expectState("abc", 1, 1);
}

// Forcing a new step only keeps a paste out of the step before it; typing may still extend the
// paste.
TEST_F(fieldFixture, PasteThenTypingIsOneStep) {
  host.clipboard = "paste";
  field.editPaste();
  type("d");
  field.editUndo();
  expectState("", 0, 0);
}

TEST_F(fieldFixture, CutPutsTheSelectionOnTheClipboardAsOneStep) {
  setUp("cut this", 4, 4);
  EXPECT_TRUE(field.editCut());
  EXPECT_EQ(host.clipboard, "this");
  expectState("cut ", 4, 0);
  field.editUndo();
  expectState("cut this", 4, 4);
}

TEST_F(fieldFixture, ReturnIsTypedOnlyInMultiLineFields) {
  EXPECT_FALSE(field.keyDownEvent(key(returnKey), false, false));
  EXPECT_FALSE(field.canUndo());
  field.multiLine = true;
  type("a");
  EXPECT_TRUE(field.keyDownEvent(key(returnKey), false, false));
  // The break is held as a CR and joins the typing run, so a single undo empties the field.
  type("b");
  expectState("a\rb", 3, 0);
  field.editUndo();
  expectState("", 0, 0);
}

TEST_F(fieldFixture, CommandKeysAndNavigation) {
  QStringList raised;
  field.commandKey = [&](const QString& k) {
    raised << k;
    return true;
  };
  EXPECT_TRUE(field.keyDownEvent("s", true, false));
  // The handler above would take any key, so a false answer here shows that it was not asked.
  for (char16_t code : {tab, left, right, up, down, home, end, pageUp, pageDown, enter}) {
    EXPECT_FALSE(field.keyDownEvent(key(code), true, false));
  }
  EXPECT_FALSE(field.keyDownEvent("s", true, true));
  EXPECT_EQ(raised, QStringList{"s"});
  expectState("", 0, 0);
}

TEST_F(fieldFixture, AConsumingKeyDownHandlerKeepsTheKeyOut) {
  field.keyDown = [](const QString& k) { return k == "x"; };
  // The swallowed "x" does not end the run: "a" and "b" are still one step.
  type("axb");
  expectState("ab", 2, 0);
  field.editUndo();
  expectState("", 0, 0);
}

TEST_F(fieldFixture, ReadOnlyFieldsAcceptNoKeyCutOrPaste) {
  setUp("fixed", 0, 5);
  field.readOnly = true;
  host.clipboard = "new";
  EXPECT_TRUE(field.keyDownEvent("x", false, false));
  field.keyDownEvent(key(backspace), false, false);
  field.editCut();
  field.editPaste();
  expectState("fixed", 0, 5);
  // One beep each for "x", backspace, cut and paste; the arrow and the copy below make none.
  EXPECT_EQ(host.beeps, 4);
  EXPECT_EQ(host.clipboard, "new");
  EXPECT_FALSE(field.keyDownEvent(key(left), false, false));
  field.doCopy();
  EXPECT_EQ(host.clipboard, "fixed");
}

TEST_F(fieldFixture, MaskedFieldsNeverCopyOrCut) {
  setUp("secret", 0, 6);
  field.masked = true;
  field.doCopy();
  field.doCut();
  // Nothing was ever put on the clipboard, not even an empty text.
  EXPECT_FALSE(host.clipboard.has_value());
  EXPECT_FALSE(field.canCopy());
  EXPECT_FALSE(field.canCut());
  expectState("secret", 0, 6);
}

TEST_F(fieldFixture, ChangesBypassingTheUndoerClearIt) {
  type("abc");
  field.textChanged();  // as the control reports a change made behind the field's back
  EXPECT_FALSE(field.canUndo());
  // Changes made through the undoer are its own.
  field.history().newAction(std::make_shared<EditFieldInsertAction>(buffer, "x"));
  EXPECT_TRUE(field.canUndo());
}

TEST_F(fieldFixture, SetTextIsOneUndoableStep) {
  type("old");
  field.setText("new text");
  expectState("new text", 8, 0);
  field.editUndo();
  // The old text comes back selected, because setText selected all of it before inserting.
  expectState("old", 0, 3);
}

TEST_F(fieldFixture, HighlightWord) {
  setUp("say don't  stop", 0, 0);
  // The word runs from 4 to 9, its apostrophe included.
  field.highlightWord(6);
  expectState("say don't  stop", 4, 5);
  field.highlightWord(7);  // inside the selection: kept
  expectState("say don't  stop", 4, 5);
  field.highlightWord(10);  // between two blanks: the caret goes there
  expectState("say don't  stop", 10, 0);
}

TEST(editFieldUtils, WordPosition) {
  struct row {
    int in, start, length;
  };
  // Offset 5 is the end of "don't" and finds the word before it, while 6 is the start of "stop"
  // and finds the word after it.
  for (auto [in, start, length] : {row{2, 0, 5}, row{5, 0, 5}, row{6, 6, 4}, row{0, 0, 5}}) {
    // The length starts at -1 so that a lookup that left it unset would show.
    int s = in, l = -1;
    editFieldUtils::editFieldFindWordPosition("don't stop", s, l);
    EXPECT_EQ(s, start) << in;
    EXPECT_EQ(l, length) << in;
  }
  EXPECT_TRUE(editFieldUtils::isWordCharacter('Q'));
  // A letter outside ASCII does not count as part of a word.
  EXPECT_FALSE(editFieldUtils::isWordCharacter(QChar(0xE9)));
}

}  // namespace
}  // namespace quillet
