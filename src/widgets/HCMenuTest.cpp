/*
 * Checks the menu model with a fake presenter, which returns a preset choice and records the
 * numbers, point and item that Open gave it. Small builder functions make the trees, and the
 * choices name menus by the numbers those trees are expected to get. The last test goes through
 * the real presenter's QMenu instead, and feeds the choices read from its actions back through
 * resolve.
 */
#include <gtest/gtest.h>

#include "core/ui/uiTestApp.h"
#include "widgets/HCMenu.h"
#include "widgets/qtMenuPresenter.h"

namespace quillet {
namespace {

// Picks a given choice, and notes what it was shown.
class fakePresenter : public menuPresenter {
 public:
  menuChoice pick;
  QSize size{100, 120};
  std::vector<int32_t> ids;
  QPoint at;
  // Starts at a value that no menu here leads to, as 0 would look like a real "no item".
  int32_t popUpItem = -5;
  QSize menuSize(HCMenu&) override { return size; }
  menuChoice show(HCMenu& top, QPoint where, int32_t item) override {
    // The numbers have to be noted while the menu is open; after show, Cleanup sets them back to
    // 1000.
    ids.clear();
    for (HCMenu* m : top.HArray) ids.push_back(m->LastMenu);
    at = where, popUpItem = item;
    return pick;
  }
};

std::shared_ptr<ConItem> item(const QString& text, bool visible = true) {
  auto i = std::make_shared<ConItem>(text);
  i->Visible = visible;
  return i;
}

std::shared_ptr<HCMenu> menuOf(std::initializer_list<std::shared_ptr<ConItem>> items) {
  auto m = std::make_shared<HCMenu>();
  m->Items = items;
  return m;
}

// Setup goes into a submenu only when Hierarchical and HierMenu are both set, so this sets both.
std::shared_ptr<ConItem> opens(const QString& text, std::shared_ptr<HCMenu> sub) {
  auto i = item(text);
  i->Hierarchical = true;
  i->HierMenu = std::move(sub);
  return i;
}

class HCMenuTest : public ::testing::Test {
 protected:
  // The HCMenu constructor reads the application's font, so the application is needed before a
  // test makes a menu.
  void SetUp() override { uiTestApp(); }
  fakePresenter presenter;
};

TEST_F(HCMenuTest, shownPlacesMapBackToItemIndexes) {
  // The place counts from 1 among the visible items, the index from 0 among all of them. In the
  // last case two hidden items come first, so place 2 is index 3.
  struct scenario {
    std::vector<bool> visible;
    int32_t chosenPlace;
    int32_t index;
  } cases[] = {
      {{true, false, true}, 2, 2},
      {{false, true}, 1, 1},
      {{true, true, true}, 3, 2},
      {{false, false, true, true}, 2, 3},
  };
  for (const auto& c : cases) {
    HCMenu m;
    for (bool v : c.visible) m.Items.push_back(item("x", v));
    presenter.pick = {1, 1000, c.chosenPlace};
    HCMenu* chosen = m.Open(0, 0, presenter);
    ASSERT_EQ(chosen, &m);
    EXPECT_EQ(m.SelectedItem, c.index);
  }
}

TEST_F(HCMenuTest, submenusAreNumberedDepthFirstAndTheChoiceNamesItsMenu) {
  auto underA = menuOf({item("deep")});
  auto a = menuOf({opens("down", underA)});
  auto b = menuOf({item("b0"), item("b1")});
  auto c = menuOf({item("c0")});
  auto top = menuOf({opens("A", a), opens("B", b), opens("C", c)});
  // The top is 1000, A's menu 1001, the one under it 1002, B's 1004 and C's 1006, as one number is
  // skipped after each finished branch. Menu 1004 with place 2 is therefore "b1".
  presenter.pick = {1, 1004, 2};
  HCMenu* chosen = top->Open(0, 0, presenter);
  EXPECT_EQ(presenter.ids, (std::vector<int32_t>{1000, 1001, 1002, 1004, 1006}));
  ASSERT_EQ(chosen, b.get());
  EXPECT_EQ(b->SelectedItem, 1);
  // Back to rest: the same numbers next time, none left over.
  for (auto* m : {top.get(), a.get(), underA.get(), b.get(), c.get()}) {
    EXPECT_EQ(m->LastMenu, 1000);
    EXPECT_TRUE(m->HArray.empty());
  }
  top->Open(0, 0, presenter);
  EXPECT_EQ(presenter.ids, (std::vector<int32_t>{1000, 1001, 1002, 1004, 1006}));

  // Empty submenus are numbered too. The pick still names 1004, which no menu has here, so only
  // the recorded numbers matter.
  auto siblings = menuOf({opens("1", menuOf({})), opens("2", menuOf({})), opens("3", menuOf({}))});
  siblings->Open(0, 0, presenter);
  EXPECT_EQ(presenter.ids, (std::vector<int32_t>{1000, 1001, 1003, 1005}));
}

TEST_F(HCMenuTest, noChoiceDisabledChoiceAndHelp) {
  auto m = menuOf({item("a"), item("b")});
  m->SelectedItem = 1;
  presenter.pick = {};
  EXPECT_EQ(m->Open(0, 0, presenter), nullptr);
  EXPECT_EQ(m->SelectedItem, 1);  // a cancel changes nothing

  // Even when the presenter reports a disabled item, Open must return null.
  m->SetAllEnabled(false);
  presenter.pick = {1, 1000, 1};
  EXPECT_EQ(m->Open(0, 0, presenter), nullptr);

  m->UseHelp = true;
  // A help choice names no menu: resolve answers with the top menu and -1, and Open returns it
  // although every item is still disabled.
  presenter.pick = {3, 0, 0};
  EXPECT_EQ(m->Open(0, 0, presenter), m.get());
  EXPECT_EQ(m->SelectedItem, -1);
  m->Open(0, 0, presenter);
  EXPECT_EQ(presenter.popUpItem, 0);  // -1 puts no item under the point

  HCMenu empty;
  presenter.pick = {};
  EXPECT_EQ(empty.Open(0, 0, presenter), nullptr);
}

TEST_F(HCMenuTest, placementTable) {
  HCMenu m;
  for (int i = 0; i < 4; ++i) m.Items.push_back(item("x"));
  m.SelectedItem = 2;
  // The menu is 100 by 120 and the point (300, 500). Placement 3 goes up 120 and back down two of
  // four rows, 60, to 440; a value without a case, such as 7, keeps the point.
  struct scenario {
    int32_t placement;
    QPoint at;
  } cases[] = {{0, {300, 500}}, {1, {200, 500}}, {2, {300, 380}}, {3, {200, 440}}, {7, {300, 500}}};
  for (const auto& c : cases) {
    m.MousePlacement = c.placement;
    EXPECT_EQ(m.placement(300, 500, {100, 120}), c.at) << c.placement;
  }
  // Without items there is no row height to divide out, so only the full move up and left remains:
  // 500 - 120 = 380.
  HCMenu none;
  none.MousePlacement = 3;
  EXPECT_EQ(none.placement(300, 500, {100, 120}), QPoint(200, 380));
}

TEST_F(HCMenuTest, readyMadeMenus) {
  HCMenu m;
  m.MakeStyleMenu(true);
  ASSERT_EQ(m.Items.size(), 6u);
  EXPECT_EQ(m.Items[0]->styleBits(), 0);
  EXPECT_EQ(m.Items[1]->styleBits(), 1);
  EXPECT_EQ(m.Items[5]->Style, "Shadow");
  m.MakeStyleMenu(false);
  EXPECT_TRUE(m.Items[1]->Style.isEmpty());
  // This item must be gone afterwards, as making a font menu replaces the items rather than adding
  // to them.
  m.Items.push_back(item("extra"));
  m.MakeFontMenu(true);
  EXPECT_EQ(int(m.Items.size()), int(HCMenu::fontFamilies().size()));
  m.RemoveAll();
  m.RemoveAll();
  EXPECT_TRUE(m.Items.empty());

  ConItem styled("x");
  styled.Style = "BOLD italic";
  EXPECT_EQ(styled.styleBits(), 3);
}

TEST_F(HCMenuTest, qtMenuShowsTheModelAndItsActionsMapBack) {
  auto sub = menuOf({item("inner")});
  auto parent = opens("Transfer To", sub);
  parent->HierSelectable = true;
  auto top = menuOf({item("Tom & Jerry"), item("", true), item("gone", false), item("-"), parent});
  top->UseHelp = true;
  // This test does not call Open, so it numbers the tree itself: resolve searches HArray, which is
  // empty until then. The Cleanup at the end undoes it.
  top->MakeMe();
  QMenu menu;
  qtMenuPresenter::build(*top, menu, true);
  const QList<QAction*> actions = menu.actions();
  ASSERT_EQ(actions.size(), 6);  // hidden item left out; separator and help added
  EXPECT_EQ(actions[0]->text(), "Tom && Jerry");
  EXPECT_EQ(actions[1]->text(), " ");
  EXPECT_TRUE(actions[2]->isSeparator());
  const menuChoice first = qtMenuPresenter::choiceOf(actions[0]);
  EXPECT_EQ(top->resolve(first), top.get());
  EXPECT_EQ(top->Items[size_t(top->SelectedItem)]->Text, "Tom & Jerry");

  QMenu* transfer = actions[3]->menu();
  ASSERT_TRUE(transfer);
  // With HierSelectable set, the submenu's first action stands for the parent item itself. It
  // resolves to index 4 of the top menu, because the hidden item before it counts in the index
  // though not among the shown places.
  const menuChoice self = qtMenuPresenter::choiceOf(transfer->actions()[0]);
  EXPECT_EQ(top->resolve(self), top.get());
  EXPECT_EQ(top->SelectedItem, 4);
  const menuChoice inner = qtMenuPresenter::choiceOf(transfer->actions().back());
  EXPECT_EQ(top->resolve(inner), sub.get());
  EXPECT_EQ(sub->SelectedItem, 0);
  EXPECT_EQ(qtMenuPresenter::choiceOf(actions[5]).type, 3);
  top->Cleanup(int32_t(top->HArray.size()) - 1);
}

}  // namespace
}  // namespace quillet
