// The room a control's text needs, and the window check that the window tests use.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

#include "core/ui/clippedTexts.h"
#include "core/ui/textRoom.h"
#include "core/ui/uiTestApp.h"

namespace quillet {
namespace {

// Each control's own size hint is the reference, in a 12-point font that the children inherit from
// the window.
TEST(textRoom, aControlAtItsOwnSizeHintNeedsNoMoreAndOneSmallerNeedsItBack) {
  uiTestApp();
  QWidget window;
  QFont large = window.font();
  large.setPointSize(12);
  window.setFont(large);
  auto* check = new QCheckBox("Don't ask again, always quit", &window);
  auto* push = new QPushButton("Just Hide Quillet", &window);
  auto* label = new QLabel("A caption on one line", &window);
  for (QWidget* control :
       {static_cast<QWidget*>(check), static_cast<QWidget*>(push), static_cast<QWidget*>(label)}) {
    SCOPED_TRACE(describeControl(*control).toStdString());
    const QSize hint = control->sizeHint();
    EXPECT_EQ(textRoom::needed(*control, hint), hint);
    const QSize need = textRoom::needed(*control, hint - QSize(30, 8));
    // Only growth on both sides is asked for, not a return to the full hint, which may hold slack
    // the text can do without: from a hint 200 wide, 170 is passed in and 171 is enough.
    EXPECT_GT(need.width(), hint.width() - 30);
    EXPECT_GT(need.height(), hint.height() - 8);
    // Larger than needed stays as it is.
    EXPECT_EQ(textRoom::needed(*control, hint + QSize(40, 10)), hint + QSize(40, 10));
  }
  // A picture is no text.
  QLabel picture;
  picture.setPixmap(QPixmap(8, 8));
  EXPECT_FALSE(textRoom::showsText(picture));
  // The size is smaller than the 8x8 picture and still comes back unchanged, because a label
  // without text is not measured.
  EXPECT_EQ(textRoom::needed(picture, QSize(2, 2)), QSize(2, 2));
}

TEST(textRoom, aWrappedLabelNeedsTheHeightOfItsLinesAtItsWidth) {
  uiTestApp();
  QLabel label(
      "Incoming messages will not arrive until you relaunch Quillet.  Are you sure you "
      "want to quit?");
  label.setWordWrap(true);
  // Heights are compared in lines of the label's own font, so the bounds hold whatever font the
  // platform gives. A starting height of 10 leaves the text to decide the result.
  const int lines = label.fontMetrics().lineSpacing();
  const QSize narrow = textRoom::needed(label, QSize(150, 10));
  EXPECT_EQ(narrow.width(), 150);
  EXPECT_GE(narrow.height(), 3 * lines);
  const QSize wide = textRoom::needed(label, QSize(2000, 10));
  EXPECT_LT(wide.height(), 2 * lines);
  // A word longer than the width widens it.
  QLabel word("Supercalifragilisticexpialidocious");
  word.setWordWrap(true);
  EXPECT_GT(textRoom::needed(word, QSize(20, 100)).width(), 20);
}

// A window with one control that fits must give no faults; then one control is added for each kind
// of fault, plus a hidden one that must not count. The window is never shown, so the check has to
// work on controls that are not yet on screen.
TEST(clippedTexts, namesEachControlCutOffOutOfTheWindowOrOverlapping) {
  uiTestApp();
  QWidget window;
  window.resize(300, 100);
  auto* fits = new QCheckBox("Fits", &window);
  fits->setGeometry(QRect(QPoint(10, 10), fits->sizeHint()));
  EXPECT_EQ(clippedTexts(window).join('\n').toStdString(), "");

  auto* cut = new QCheckBox("Don't ask again, always quit", &window);
  cut->setObjectName("dontAsk_chk");
  cut->setGeometry(10, 50, 60, cut->sizeHint().height());
  auto* outside = new QLabel("Past the edge", &window);
  outside->setGeometry(QRect(QPoint(280, 10), outside->sizeHint()));
  auto* over = new QLabel("Over", &window);
  // Two pixels in from the first check box and at its full size, so overlapping is its only fault.
  over->setGeometry(QRect(QPoint(12, 12), over->sizeHint()));
  auto* hidden = new QLabel("Hidden and cut", &window);
  hidden->setGeometry(0, 0, 5, 5);
  hidden->hide();

  const QStringList faults = clippedTexts(window);
  // Stops the test here on a wrong count, since the lines below index the list. The faults come in
  // the order the controls were made.
  ASSERT_EQ(faults.size(), 3) << faults.join('\n').toStdString();
  EXPECT_TRUE(faults[0].startsWith("dontAsk_chk \"Don't ask again, always quit\" needs"));
  EXPECT_TRUE(faults[1].contains("\"Past the edge\"") && faults[1].contains("sticks out"));
  EXPECT_TRUE(faults[2].contains("overlaps"));
}

}  // namespace
}  // namespace quillet
