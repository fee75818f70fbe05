/*
 * Tests the character checker first alone and then inside the undoable core. The first tests call
 * `textOk` directly and count the beeps of a test host. The fixture's tests send keys and pastes
 * through the core, then compare the buffer, the beeps and the returned answer, where true means
 * the core consumed the key.
 */
#include <gtest/gtest.h>

#include "editing/editFieldUndoableKeyCheckerCore.h"
#include "editing/editKeys.h"
#include "editing/keyChecker.h"
#include "editing/testEditFieldHost.h"

namespace quillet {
namespace {

using namespace editKeys;

const QString digits = "0123456789";

TEST(keyChecker, KeysByModeAndSet) {
  struct row {
    bool exclude;
    QString set;
    QString accepted;
    QString refused;
  };
  const QString controls = key(backspace) + key(left) + key(right) + key(tab);
  const QString otherControls = key(returnKey) + key(enter) + key(up) + key(down) +
                                key(forwardDelete) + key(home) + key(end) + key(pageUp) +
                                key(pageDown) + key(escape);
  // With an empty set the modes are opposites: exclude accepts everything tried, include only the
  // four control keys that `init` adds.
  const row rows[] = {
      {false, digits, digits + controls, otherControls + "aZ.-"},
      {false, "0123456789.", "1.2" + controls, "a;"},
      {true, ";|", "aZ1 ." + controls + otherControls, ";|"},
      {true, "", "aZ;|" + controls, ""},
      {false, "", controls, "a1;" + key(returnKey)},
      {true, "x", "y", "xX"},  // letters match in either case
  };
  for (const auto& r : rows) {
    keyChecker checker;
    checker.init(r.exclude, r.set);
    testEditFieldHost host;
    for (QChar c : r.accepted)
      EXPECT_TRUE(checker.textOk(c, host)) << r.set.toStdString() << int(c.unicode());
    for (QChar c : r.refused)
      EXPECT_FALSE(checker.textOk(c, host)) << r.set.toStdString() << int(c.unicode());
    // Accepted characters must be silent and refused ones beep once each, so the total equals the
    // number refused.
    EXPECT_EQ(host.beeps, r.refused.size());
  }
}

// Before `init` the checker is in include mode with nothing in its string, not even Backspace and
// Tab. Empty text still passes because it has no character to refuse.
TEST(keyChecker, UninitialisedRefusesEverything) {
  keyChecker checker;
  testEditFieldHost host;
  for (QString k : {QString("a"), key(backspace), key(tab)}) EXPECT_FALSE(checker.textOk(k, host));
  EXPECT_TRUE(checker.textOk("", host));
}

TEST(keyChecker, PastedTextIsTestedWholeWithOneBeep) {
  keyChecker checker;
  checker.init(true, ";|");
  testEditFieldHost host;
  EXPECT_FALSE(checker.textOk("ab;cd;", host));
  EXPECT_EQ(host.beeps, 1);
  EXPECT_TRUE(checker.textOk("abcd", host));
}

// The field takes references to the buffer and the host, so both are declared before it and
// outlive it.
struct checkedFieldFixture : ::testing::Test {
  textBuffer buffer;
  testEditFieldHost host;
  editFieldUndoableKeyCheckerCore field{buffer, host};
};

// The refused x is consumed with a beep but does not split the typing: one undo removes both
// digits. Left is acceptable but types nothing, so it is left to the control.
TEST_F(checkedFieldFixture, RefusedKeysAreConsumedAndNotRecorded) {
  field.init(false, digits);
  for (QString k : {QString("1"), QString("x"), QString("2")}) {
    EXPECT_TRUE(field.keyDownEvent(k, false, false));
  }
  EXPECT_EQ(buffer.text(), "12");
  EXPECT_EQ(host.beeps, 1);
  EXPECT_FALSE(field.keyDownEvent(key(left), false, false));
  field.editUndo();
  EXPECT_EQ(buffer.text(), "");
}

TEST_F(checkedFieldFixture, PasteIsTestedWholeAndIsAStepOfItsOwn) {
  field.init(true, ";|");
  field.keyDownEvent("a", false, false);
  host.clipboard = "b;c";
  // True although nothing was pasted: the answer tells that the clipboard held text.
  EXPECT_TRUE(field.editPaste());
  EXPECT_EQ(buffer.text(), "a");
  EXPECT_EQ(host.beeps, 1);
  host.clipboard = "bc";
  EXPECT_TRUE(field.editPaste());
  EXPECT_EQ(buffer.text(), "abc");
  field.editUndo();
  EXPECT_EQ(buffer.text(), "a");
  host.clipboard.reset();
  EXPECT_FALSE(field.editPaste());
  EXPECT_EQ(buffer.text(), "a");
}

TEST_F(checkedFieldFixture, CommandKeyTestBeepsAndKeepsTheText) {
  field.init(false, digits);
  // Replaces the buffer's text directly, as a program would, so the refused "a" gets past the
  // checker.
  buffer = textBuffer("12a");
  EXPECT_TRUE(field.keyDownEvent(key(left), true, false));
  EXPECT_EQ(buffer.text(), "12a");
  EXPECT_EQ(host.beeps, 1);
  buffer = textBuffer("123");
  EXPECT_FALSE(field.keyDownEvent(key(left), true, false));
  EXPECT_EQ(host.beeps, 1);
}

// Return and Enter in a one-line field belong to its window (the default button), whatever the
// field's characters; in a multi-line field Return is a character like any other.
TEST_F(checkedFieldFixture, ReturnInAOneLineFieldIsLeftToTheWindow) {
  field.init(false, digits);
  for (char16_t k : {returnKey, enter}) EXPECT_FALSE(field.keyDownEvent(key(k), false, false));
  // Neither key is among the digits, so silence here shows that the checker was not asked.
  EXPECT_EQ(host.beeps, 0);
  EXPECT_EQ(buffer.text(), "");
  field.multiLine = true;
  EXPECT_TRUE(field.keyDownEvent(key(returnKey), false, false));
  EXPECT_EQ(host.beeps, 1);
  EXPECT_EQ(buffer.text(), "");
}

}  // namespace
}  // namespace quillet
