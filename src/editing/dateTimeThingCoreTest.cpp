/*
 * Tests the behaviour shared by the date and time fields through a time field, since the shared
 * class is abstract. The field shows five past nine and runs against a host that counts beeps and
 * focus requests. Key moves are checked by the sub-field they end on and by whether the key was
 * consumed, clicks by character offset and tick count. Focus arrivals are played by calling
 * gotFocus directly.
 */
#include <gtest/gtest.h>

#include "editing/dateTimeThingCore.h"
#include "editing/editKeys.h"
#include "editing/testEditFieldHost.h"
#include "editing/timeThingCore.h"

namespace quillet {
namespace {

using namespace editKeys;

struct baseFixture : ::testing::Test {
  baseFixture() {
    // open() fills in the present time and saves it as the undo text, so it has to run before the
    // time is set.
    field.open();
    field.fillWithSpecifiedInfo(QTime(9, 5));
  }
  bool press(char16_t code, bool shift = false) { return field.keyDown(key(code), shift); }
  testDateTimeHost host;
  timeThingCore field{host, [] { return QTime(9, 5); }};
};

// The rows pair a starting sub-field and a key with the result. Tab off the last sub-field is not
// consumed and goes back to 0, while Right on the last one is consumed and stays.
TEST_F(baseFixture, KeysOnOneSubField) {
  struct row {
    int from;
    char16_t code;
    bool shift;
    bool consumed;
    int to;
  };
  const row rows[] = {
      {0, tab, false, true, 1},  {2, tab, false, false, 0},       {1, tab, true, true, 0},
      {0, tab, true, false, 0},  {0, right, false, true, 1},      {2, right, false, true, 2},
      {1, left, false, true, 0}, {0, left, false, true, 0},       {1, right, true, true, 0},
      {1, left, true, true, 2},  {1, returnKey, false, false, 1},
  };
  for (const auto& r : rows) {
    field.highlightField(r.from);
    EXPECT_EQ(press(r.code, r.shift), r.consumed) << r.from << " " << int(r.code);
    EXPECT_EQ(field.selectedField(), r.to) << r.from << " " << int(r.code);
  }
  EXPECT_EQ(host.beeps, 0);
  for (char16_t refused : {backspace, forwardDelete, home, escape}) EXPECT_TRUE(press(refused));
  EXPECT_TRUE(field.keyDown("x", false));
  // Four refused keys and the x make five beeps. A refused key still counts as consumed, so it
  // does not travel on to the window.
  EXPECT_EQ(host.beeps, 5);
  EXPECT_EQ(field.text(), "09:05 AM");
}

// A digit and both arrows beep because no single sub-field is selected, which makes three. Tab is
// left to the window, and Up still steps, here by a minute.
TEST_F(baseFixture, KeysWithTheWholeTextSelected) {
  field.highlightField(5);
  EXPECT_TRUE(field.keyDown("1", false));
  EXPECT_TRUE(press(left));
  EXPECT_TRUE(press(right));
  EXPECT_EQ(host.beeps, 3);
  EXPECT_FALSE(press(tab));
  EXPECT_TRUE(press(up));
  EXPECT_EQ(field.text(), "09:06 AM");
}

TEST_F(baseFixture, HighlightField) {
  field.highlightField(1);
  field.highlightField(4);
  field.highlightField(-1);
  // 4 and -1 name no sub-field, so the earlier choice of 1 stands.
  EXPECT_EQ(field.selectedField(), 1);
  EXPECT_EQ(field.selStart(), 3);
  EXPECT_EQ(field.selLength(), 2);
  field.highlightField(5);
  EXPECT_EQ(field.selStart(), 0);
  EXPECT_EQ(field.selLength(), 8);
}

TEST_F(baseFixture, ClicksSelectTheSubFieldUnderThemOrTheWholeText) {
  struct row {
    int pos;
    int field;
  };
  int64_t now = 1000;
  for (auto [pos, sub] : {row{0, 0}, row{2, 0}, row{3, 1}, row{5, 1}, row{6, 2}, row{7, 2}}) {
    field.mouseDown(pos);
    // 25 ticks is the smallest gap at which two releases remain separate clicks.
    field.mouseUp(now += 25);
    EXPECT_EQ(field.selectedField(), sub) << pos;
  }
  field.mouseDown(0);
  // One tick less than the limit makes this a double click, which selects the whole text whatever
  // the offset.
  field.mouseUp(now + 24);
  EXPECT_EQ(field.selectedField(), 5);
  EXPECT_GT(host.focusRequests, 0);

  // Switches to four sub-fields, so offsets 9 and 10 now reach sub-field 3 instead of being held
  // at 2.
  field.init(3);
  field.fillWithSpecifiedInfo(QTime(9, 5, 7));
  for (auto [pos, sub] : {row{8, 2}, row{9, 3}, row{10, 3}}) {
    field.mouseDown(pos);
    field.mouseUp(now += 100);
    EXPECT_EQ(field.selectedField(), sub) << pos;
  }
}

TEST_F(baseFixture, FocusArrivals) {
  field.gotFocus(false);
  EXPECT_EQ(field.selectedField(), 0);
  field.lostFocus();
  field.gotFocus(true);  // Shift-Tab into the field
  EXPECT_EQ(field.selectedField(), 2);
  field.lostFocus();
  // The request marks the default sub-field to be held, so the forward arrival that follows keeps
  // the minute and does not go to the hour.
  field.giveMeFocus();
  EXPECT_EQ(host.focusRequests, 1);
  field.gotFocus(false);
  EXPECT_EQ(field.selectedField(), 1);  // the minute, the time field's default
  field.giveMeFocus();                  // has the focus already
  EXPECT_EQ(host.focusRequests, 1);
}

// Typing 3 over minute 05 moves the 5 to the left and gives 53. The selection then goes to the
// hour without a key, which leaves the saved text alone, and undo brings back both the text and
// the minute's selection.
TEST_F(baseFixture, OneStepUndoAndRedo) {
  field.highlightField(1);
  field.keyDown("3", false);
  EXPECT_EQ(field.text(), "09:53 AM");
  EXPECT_TRUE(field.canUndo());
  field.highlightField(0);
  field.editUndo();
  EXPECT_EQ(field.text(), "09:05 AM");
  EXPECT_EQ(field.selectedField(), 1);
  EXPECT_FALSE(field.canUndo());
  field.editRedo();
  EXPECT_EQ(field.text(), "09:53 AM");
  press(right);  // navigation leaves nothing to undo
  EXPECT_FALSE(field.canUndo());
}

TEST_F(baseFixture, CopyTakesTheWholeText) {
  // The minute alone is selected, yet the copy holds the full text.
  field.highlightField(1);
  field.editCopy();
  EXPECT_EQ(host.clipboard, "09:05 AM");
}

}  // namespace
}  // namespace quillet
