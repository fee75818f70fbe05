/*
 * Checks the quick-reply band at three levels: the arithmetic that wraps widths into rows and
 * grants room, the button group driven by a scripted client, and the two window clients driven by
 * a fake host with real widgets. The group tests write names to a temporary store, build a group
 * from them and read back what the client was asked for. The window-client tests compare the
 * controls' geometry once room has been made or given back.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "core/preferencesOrdered.h"
#include "core/ui/uiTestApp.h"
#include "widgets/YVbuttonGroup.h"
#include "widgets/YVbuttonsRoomClient.h"
#include "widgets/buttonRowLayout.h"

namespace quillet {
namespace {

using buttonRowLayout::wrap;

TEST(buttonRowLayout, wrapsIntoCentredRows) {
  struct row {
    std::vector<int32_t> widths;
    int32_t width;
    int32_t breaks;
    std::vector<int32_t> offsets, rows, xs;
  };
  // A row's offset is half of what it leaves free: (300 - (60 + 12 + 80)) / 2 = 74. The button of
  // 300 wraps even out of the first row, which stays empty; an empty row counts as -12 wide, hence
  // (250 + 12) / 2 = 131, and 156 when there are no buttons.
  const row rows[] = {
      {{60, 80}, 300, 0, {74}, {0, 0}, {0, 72}},     // one row, centred
      {{60, 80}, 152, 0, {0}, {0, 0}, {0, 72}},      // ends exactly at the width
      {{60, 80}, 151, 1, {45, 35}, {0, 1}, {0, 0}},  // one pixel less wraps
      {{200, 200, 200}, 250, 2, {25, 25, 25}, {0, 1, 2}, {0, 0, 0}},
      {{300}, 250, 1, {131, -25}, {1}, {0}},  // wider than the band
      {{}, 300, 0, {156}, {}, {}},
  };
  for (const row& r : rows) {
    const auto out = wrap(r.widths, r.width, 12);
    EXPECT_EQ(out.breaks, r.breaks) << r.width;
    EXPECT_EQ(out.offsets, r.offsets) << r.width;
    EXPECT_EQ(out.row, r.rows) << r.width;
    EXPECT_EQ(out.x, r.xs) << r.width;
  }
}

TEST(buttonRowLayout, grantsOnlyRowsThatLeaveTheMinimum) {
  struct row {
    int32_t rows, height, minimum, granted;
  };
  // Room goes in whole rows of 28 while at least the minimum is left: 50 - 28 = 22 just passes,
  // whereas 100 - 56 = 44 is under 50, so one row of two is granted. A negative request passes
  // whole, however low the area is.
  for (const row& r : {row{3, 80, 22, 2}, row{1, 50, 22, 1}, row{2, 100, 50, 1}, row{1, 60, 50, 0},
                       row{-2, 10, 50, -2}, row{0, 100, 50, 0}}) {
    EXPECT_EQ(buttonRowLayout::rowsGranted(r.rows, 28, r.height, r.minimum), r.granted)
        << r.rows << " " << r.height;
  }
}

// A window with the named controls, standing in for the alert and main windows.
class fakeHost : public YVbuttonsHost {
 public:
  explicit fakeHost(const std::vector<const char*>& names) {
    int top = 0;
    for (const char* name : names) {
      auto* c = new QWidget(&window);
      c->setObjectName(name);
      // The step is added before use, so the first control lies at y 10, the second at 20 and so
      // on; the expected positions below count on it.
      c->setGeometry(0, top += 10, 100, 80);
    }
  }
  QWidget* control(const QString& name) override { return window.findChild<QWidget*>(name); }
  QWidget& hostWindow() override { return window; }
  QWidget window;
};

class scriptedClient : public YVbuttonGroupClient {
 public:
  QFontMetrics getGraphics() override { return QFontMetrics(QFont()); }
  int32_t makeRoom(int32_t rows, YVbuttonGroup&) override {
    asked.push_back(rows);
    // Caps a positive request at `limit` but grants a negative one whole, even at limit 0, as a
    // host that can always take rows back.
    return std::max(std::min(rows, limit), rows < 0 ? rows : 0);
  }
  std::vector<int32_t> asked;
  int32_t limit = 100;
};

class buttonGroupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    uiTestApp();
    ASSERT_TRUE(dir.isValid());
    zibs = std::make_unique<preferencesOrdered>(dir.path(), "zibBacks");
  }
  std::unique_ptr<YVbuttonGroup> group(const QStringList& names, int32_t extraRows) {
    zibs->set("_", names.join('\t'));
    std::vector<std::unique_ptr<QPushButton>> buttons;
    for (int i = 0; i < names.size(); ++i) {
      // The window is the parent but the pointer owns the button. The group dies with the test's
      // body, before the fixture's window, and a deleted child leaves its parent, so nothing is
      // deleted twice.
      buttons.push_back(std::make_unique<QPushButton>(&window));
      buttons.back()->setVisible(false);
    }
    return std::make_unique<YVbuttonGroup>(*zibs, std::move(buttons), client, extraRows, 12, 18,
                                           28);
  }

  QApplication& app = uiTestApp();  // before the widgets below
  QTemporaryDir dir;
  std::unique_ptr<preferencesOrdered> zibs;
  QWidget window;
  scriptedClient client;
};

TEST_F(buttonGroupTest, buildsCaptionsAndGivesBackUnneededRows) {
  auto g = group({"Yes", "Salt & pepper"}, 2);
  ASSERT_EQ(g->buttons().size(), 2u);
  EXPECT_EQ(YVbuttonGroup::captionOf(*g->buttons()[1]), "Salt & pepper");
  EXPECT_EQ(g->buttons()[1]->text(), "Salt && pepper");
  const QFontMetrics metrics{QFont()};
  EXPECT_EQ(g->buttons()[0]->width(), metrics.horizontalAdvance("Yes") + 18);
  // 24 is the space of 12 counted once for each button, the last one included.
  EXPECT_EQ(g->singleRowWidth, g->buttons()[0]->width() + g->buttons()[1]->width() + 24);
  EXPECT_EQ(g->height(), 84);

  g->resizeButtons(200, 5, 2000);
  EXPECT_EQ(client.asked, std::vector<int32_t>{-2});
  EXPECT_EQ(g->extraRows, 0);
  EXPECT_EQ(g->buttons()[0]->y(), 200 + 2 * 28);  // the band moved down two pitches
  // The 12 takes back the space counted after the last button, which must not shift the centre.
  EXPECT_EQ(g->buttons()[0]->x(), 5 + (2000 - g->singleRowWidth + 12) / 2);
  EXPECT_EQ(g->height(), 28);
}

TEST_F(buttonGroupTest, aStingyHostLeavesRowsBelowTheBandAndIsAskedAgain) {
  auto g = group({"One", "Two", "Three"}, 1);
  const int32_t widest =
      std::max({g->buttons()[0]->width(), g->buttons()[1]->width(), g->buttons()[2]->width()});
  client.limit = 0;
  g->resizeButtons(100, 0, widest);  // three rows wanted, room for two
  // Two extra rows are needed and one is there, so the request is for the difference, 1.
  EXPECT_EQ(client.asked, std::vector<int32_t>{1});
  EXPECT_EQ(g->extraRows, 1);
  EXPECT_EQ(g->buttons()[0]->y(), 100);
  // The third row starts at 100 + 2 * 28, just where the band of two rows ends.
  EXPECT_EQ(g->buttons()[2]->y(), 156);
  g->resizeButtons(100, 0, widest);
  EXPECT_EQ(client.asked, (std::vector<int32_t>{1, 1}));

  auto none = group({}, 1);
  none->resizeButtons(100, 0, 10);
  // A group without buttons asks for nothing and keeps the rows it was given.
  EXPECT_EQ(client.asked.size(), 2u);
  EXPECT_EQ(none->extraRows, 1);
}

TEST(YVbuttonsRoomClient, movesAndShrinksTheWindowsControls) {
  uiTestApp();
  fakeHost alert(
      {"Message", "open_but", "ignore_but", "reminder_bvb", "save_chk", "ZBbuttonsSeparator"});
  XJalertYVButtonsClient alertClient(alert);
  QTemporaryDir dir;
  preferencesOrdered zibs(dir.path(), "z");
  // This group only supplies the row height of 28 that makeRoom multiplies by.
  YVbuttonGroup g(zibs, {}, alertClient, 0, 12, 18, 28);
  EXPECT_EQ(alertClient.makeRoom(3, g), 2);  // 80 - 56 = 24 is the most it can give
  EXPECT_EQ(alert.control("Message")->height(), 24);
  EXPECT_EQ(alert.control("save_chk")->y(), 50 - 56);
  EXPECT_EQ(alertClient.makeRoom(0, g), 0);

  fakeHost main({"inBox", "dests_lb", "v_div", "h_div", "outBox", "send_but", "hangup_but",
                 "transferProgressBar", "attachments_bvb", "transferProgressCaption", "zb_pop",
                 "ZBbuttonsSeparator"});
  XJwindowYVbuttonsClient mainClient(main);
  // At 100 pixels the second row is refused, since 100 - 56 = 44 is under the minimum of 50.
  main.control("inBox")->resize(100, 100);
  EXPECT_EQ(mainClient.makeRoom(2, g), 1);
  EXPECT_EQ(main.control("inBox")->height(), 72);
  EXPECT_EQ(main.control("dests_lb")->height(), 52);
  EXPECT_EQ(main.control("ZBbuttonsSeparator")->y(), 120 - 28);
  EXPECT_EQ(mainClient.makeRoom(-2, g), -2);
  // Giving back is not bounded by the one row granted before: 72 + 56 = 128, more than the 100 it
  // began with.
  EXPECT_EQ(main.control("inBox")->height(), 128);
  EXPECT_EQ(main.control("zb_pop")->y(), 110 - 28 + 56);
}

}  // namespace
}  // namespace quillet
