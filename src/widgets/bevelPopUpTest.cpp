/*
 * Checks the caption arithmetic with a fixed-width measure, and drives real buttons through
 * presses, face drawing, resizing and tooltips. A fake presenter gives a preset answer in place of
 * a menu on screen, and records the button's state and the menu's position at that moment. Tests
 * that build widgets call uiTestApp before making one.
 */
#include <gtest/gtest.h>

#include <QTextDocument>

#include "core/ui/uiTestApp.h"
#include "widgets/bevelCaption.h"
#include "widgets/bevelPopUp.h"

namespace quillet {
namespace {

// Every character 10 pixels wide, "…" too.
int32_t tenEach(const QString& s) { return static_cast<int32_t>(s.size()) * 10; }

// At 15 the "…" alone (10) fits, but "E…" (20) does not, so the cutting reaches a bare "…" and the
// first two characters come back.
TEST(bevelCaption, shortensToFit) {
  struct row {
    const char* text;
    int32_t available;
    QString shown;
  };
  const QString e(QChar(0x2026));
  const row rows[] = {
      {"Groups", 60, "Groups"},                               // fits exactly
      {"Everyone", 60, "Every" + e},                          // five characters and "…"
      {"Everyone", 10, "Everyone"},                           // not more than "…" alone: uncut
      {"Everyone", 5, "Everyone"},   {"Everyone", 15, "Ev"},  // not even one character and "…"
      {"Everyone", 20, "E" + e},
  };
  for (const row& r : rows) {
    EXPECT_EQ(bevelCaption::fitCaption(r.text, r.available, tenEach), r.shown)
        << r.text << " " << r.available;
  }
  // 100 - 15 - (16 + 3) = 66 pixels of room, starting at 3 + 16 + 3 = 22.
  const auto withIcon = bevelCaption::captionRoom(100, true, 16);
  EXPECT_EQ(withIcon.available, 66);
  EXPECT_EQ(withIcon.delta, 22);
  const auto bare = bevelCaption::captionRoom(100, false, 0);
  EXPECT_EQ(bare.available, 85);
  EXPECT_EQ(bare.delta, 3);
}

// Notes isDown() from inside show, the one moment when the pressed state can be seen, since
// Event_MouseDown restores it before returning. It holds a reference, so the button must outlive
// it.
class recordingPresenter : public menuPresenter {
 public:
  explicit recordingPresenter(bevelPopUp& b) : button(b) {}
  QSize menuSize(HCMenu&) override { return {100, 100}; }
  menuChoice show(HCMenu&, QPoint at, int32_t) override {
    downWhileOpen = button.isDown();
    where = at;
    return answer;
  }
  bevelPopUp& button;
  bool downWhileOpen = false;
  QPoint where;
  menuChoice answer;
};

TEST(bevelPopUp, pressOpensTheMenuAndAlwaysRaisesChange) {
  uiTestApp();
  bevelPopUp button;
  button.resize(100, 24);
  recordingPresenter presenter(button);
  button.presenter = &presenter;
  button.Menu = std::make_shared<HCMenu>();
  button.Menu->Items.push_back(std::make_shared<ConItem>("First"));
  QStringList events;
  // These slots run directly inside Event_MouseDown, so the list is complete and in order when the
  // call returns.
  QObject::connect(&button, &bevelPopUp::MouseDown, [&](int, int) { events << "down"; });
  QObject::connect(&button, &bevelPopUp::Change, [&](HCMenu* chosen) {
    events << (chosen ? "item " + QString::number(chosen->SelectedItem) : QString("nil"));
  });

  EXPECT_TRUE(button.Event_MouseDown(5, 5));
  EXPECT_EQ(events, (QStringList{"down", "nil"}));
  EXPECT_TRUE(presenter.downWhileOpen);
  EXPECT_FALSE(button.isDown());
  // The height of 24 plus 4 puts the menu at y 28.
  EXPECT_EQ(presenter.where, button.mapToGlobal(QPoint(1, 28)));

  presenter.answer = {1, 1000, 1};
  button.Event_MouseDown(5, 5);
  EXPECT_EQ(events.last(), "item 0");

  button.Menu.reset();  // no menu: the press still ends at rest with a nil choice
  button.Event_MouseDown(5, 5);
  EXPECT_EQ(events.last(), "nil");
  EXPECT_FALSE(button.isDown());
}

TEST(bevelPopUp, facesCaptionAndSmallNumber) {
  uiTestApp();
  bevelPopUp button;
  button.resize(100, 24);
  button.setSmallNum(3);  // before any icon: only kept
  // No setIcon has run, so nothing was marked stale and there is no picture to return.
  EXPECT_TRUE(button.face().isNull());

  QPixmap icon(16, 16);
  icon.fill(Qt::red);
  button.setIcon(icon);
  // The button's 100 by 24 less two pixels on each side.
  ASSERT_EQ(button.face().size(), QSize(96, 20));
  const QImage withNumber = button.face();
  // The icon lies at (2, 10 - 8), covering 2 to 17 both ways, so this point is inside it.
  EXPECT_EQ(QColor(withNumber.pixel(4, 10)), QColor(Qt::red));
  EXPECT_EQ(qAlpha(withNumber.pixel(50, 10)), 0);                  // white shows through
  EXPECT_EQ(QColor(withNumber.pixel(90, 14)), QColor(Qt::black));  // the arrow's top row
  const QColor dim = QColor(button.dimmedFace().pixel(4, 10)).toHsv();
  // Pure red has value 255, and 255 / 1.8 = 141.67 is cut to 141.
  EXPECT_EQ(dim.value(), static_cast<int>(255 / 1.8));
  button.setSmallNum(0);
  // Without the digits the redrawn face must differ, which also shows that setSmallNum made the
  // old one stale.
  EXPECT_NE(button.face(), withNumber);

  button.setCaption("A caption much too long for this little button");
  EXPECT_EQ(button.getCaption(), "A caption much too long for this little button");
  EXPECT_TRUE(button.shownCaption().endsWith(QChar(0x2026)));
  EXPECT_EQ(button.captionDelta(), 22);
  const int before = static_cast<int>(button.shownCaption().size());
  button.resize(300, 24);
  // A hidden widget gets its resize event only when it is about to be shown, so the test calls
  // this itself.
  button.resized();
  EXPECT_GT(button.shownCaption().size(), before);
}

// A window's layout resizes its buttons without telling them: the face and the caption follow.
TEST(bevelPopUp, followsItsSizeWhoeverChangesIt) {
  uiTestApp();
  bevelPopUp button;
  QPixmap icon(16, 16);
  icon.fill(Qt::red);
  button.setIcon(icon);
  button.setCaption("Groups of people");
  button.resize(30, 24);
  button.show();
  // The button is visible now, so the resize event arrives and refits both: the face to 196 by 20,
  // the caption to 200 - 15 - 19 = 166 pixels.
  button.resize(200, 24);
  EXPECT_EQ(button.face().size(), QSize(196, 20));
  EXPECT_EQ(button.shownCaption(), "Groups of people");
}

// What a tooltip shows of its text: like a label, it takes text that looks like markup as rich
// text.
QString shownTip(const QString& tip) {
  if (!Qt::mightBeRichText(tip)) return tip;
  QTextDocument document;
  // Parsing and flattening undoes the escaping, so the result compares directly with the caption.
  document.setHtml(tip);
  return document.toPlainText();
}

TEST(bevelPopUp, shortenedCaptionsTipIsTheWholeCaptionAsPlainText) {
  uiTestApp();
  bevelPopUp button;
  button.resize(60, 24);
  // Covers tags, an ampersand with angle brackets, double spaces that HTML would collapse, and
  // text without markup.
  for (const QString caption : {"<b>Sales</b> and marketing", "Tom & Jerry <spike@example.com>",
                                "<i>x</i>  two  spaces", "A plain folder name, long"}) {
    button.setCaption(caption);
    // Only a shortened caption gets a tooltip, so the next check needs the cut; width 60 leaves 45
    // pixels.
    ASSERT_NE(button.shownCaption(), caption);
    EXPECT_EQ(shownTip(button.toolTip()), caption);
  }
  button.setCaption("ok");
  EXPECT_TRUE(button.toolTip().isEmpty());  // shown whole: nothing to add
}

}  // namespace
}  // namespace quillet
