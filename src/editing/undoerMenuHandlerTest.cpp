/*
 * Checks the menu against a field over a text buffer, with a scripted presenter making the choice:
 * first which rows are enabled in each state of the field, then what a chosen row does to the
 * text, the clipboard and the undo history.
 */
#include <gtest/gtest.h>

#include "editing/editFieldUndoableCore.h"
#include "editing/testEditFieldHost.h"
#include "editing/undoerMenuHandler.h"

namespace quillet {
namespace {

// Chooses a set index, keeping what it was shown.
struct scriptedPresenter : editMenuPresenter {
  int open(const std::vector<menuItemModel>& items, QPoint) override {
    shown = items;
    return choice;
  }
  int choice = -1;
  std::vector<menuItemModel> shown;
};

TEST(undoerMenuHandler, EnablingFollowsTheField) {
  struct row {
    bool readOnly, selection, cut, copy, paste;
  };
  // The columns are readOnly and selection, then the expected cut, copy and paste; a read-only
  // field with a selection still allows Copy.
  for (auto r : {row{false, true, true, true, true}, row{false, false, false, false, true},
                 row{true, true, false, true, false}, row{true, false, false, false, false}}) {
    textBuffer buffer("some text");
    buffer.select(0, r.selection ? 4 : 0);
    testEditFieldHost host;
    editFieldUndoableCore field(buffer, host);
    field.readOnly = r.readOnly;
    auto items = undoerMenuHandler(field).setMenu();
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].text, "Cut");
    EXPECT_EQ(items[1].text, "Copy");
    EXPECT_EQ(items[2].text, "Paste");
    EXPECT_EQ(items[0].enabled, r.cut);
    EXPECT_EQ(items[1].enabled, r.copy);
    EXPECT_EQ(items[2].enabled, r.paste);
  }
}

TEST(undoerMenuHandler, ChosenCommandRunsOnTheField) {
  textBuffer buffer("cut me");
  // The selection starts at 4 and is 2 long, so it covers "me", and a cut leaves "cut " with its
  // space.
  buffer.select(4, 2);
  testEditFieldHost host;
  editFieldUndoableCore field(buffer, host);
  undoerMenuHandler handler(field);
  scriptedPresenter presenter;

  presenter.choice = -1;  // dismissed
  handler.displayMenu({}, presenter);
  EXPECT_EQ(buffer.text(), "cut me");
  EXPECT_FALSE(field.canUndo());

  presenter.choice = 0;
  handler.displayMenu({}, presenter);
  EXPECT_EQ(buffer.text(), "cut ");
  EXPECT_EQ(host.clipboard, "me");
  field.editUndo();
  EXPECT_EQ(buffer.text(), "cut me");
  EXPECT_EQ(buffer.selText(), "me");

  // Paste with nothing on the clipboard changes and records nothing.
  host.clipboard.reset();
  // Emptied so that the canUndo check below can only see a step made by the paste.
  field.history().clear();
  presenter.choice = 2;
  handler.displayMenu({}, presenter);
  EXPECT_EQ(buffer.text(), "cut me");
  EXPECT_FALSE(field.canUndo());
}

}  // namespace
}  // namespace quillet
