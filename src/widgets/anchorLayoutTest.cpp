/*
 * Drives anchorLayout through real windows and compares the geometry its controls end up with. The
 * usual course is to add controls at their designed places, resize the window, activate the layout
 * and check each place against the locks. Plain widgets ask for no least size, so their expected
 * places are exact numbers; where labels and buttons take part, the checks are relations between
 * measured sizes, because text widths depend on the font. Later tests change places and locks at
 * run time and resize again.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>

#include "core/ui/clippedTexts.h"
#include "core/ui/uiTestApp.h"
#include "widgets/anchorLayout.h"

namespace quillet {
namespace {

TEST(anchorLayout, controlsFollowTheEdgesTheyLockTo) {
  uiTestApp();
  QWidget window;
  auto* layout = new anchorLayout(&window, QSize(400, 300));
  // Declared after the window, so they are destroyed before it. Adding them makes them its
  // children, and a window that went first would delete objects on the stack.
  QWidget fixed, movesRight, stretches, movesDown, fills;
  layout->add(&fixed, {20, 10, 60, 20});
  layout->add(&movesRight, {320, 10, 60, 20}, anchorLayout::lockRight | anchorLayout::lockTop);
  layout->add(&stretches, {20, 40, 360, 20},
              anchorLayout::lockLeft | anchorLayout::lockRight | anchorLayout::lockTop);
  layout->add(&movesDown, {320, 260, 60, 20}, anchorLayout::lockRight | anchorLayout::lockBottom);
  layout->add(&fills, {20, 70, 360, 180}, anchorLayout::lockAll);
  window.resize(500, 350);
  window.show();
  // Delivers what showing the window queued, so that the places are settled before they are
  // compared.
  QCoreApplication::sendPostedEvents();
  layout->activate();
  EXPECT_EQ(fixed.geometry(), QRect(20, 10, 60, 20));
  EXPECT_EQ(movesRight.geometry(), QRect(420, 10, 60, 20));
  EXPECT_EQ(stretches.geometry(), QRect(20, 40, 460, 20));
  EXPECT_EQ(movesDown.geometry(), QRect(420, 310, 60, 20));
  // The window grew by 100 and 50, so a control with all four locks goes from 360 by 180 to 460 by
  // 230.
  EXPECT_EQ(fills.geometry(), QRect(20, 70, 460, 230));

  // A control the program moves keeps its new place relative to the present size.
  layout->setItemGeometry(&fills, {20, 100, 460, 200});
  window.resize(400, 300);
  layout->activate();
  // The new place counts from 500 by 350, the size at which it was set: shrinking by 100 and 50
  // leaves 460 - 100 and 200 - 50.
  EXPECT_EQ(fills.geometry(), QRect(20, 100, 360, 150));
  EXPECT_EQ(anchorLayout::of(&fills), layout);
}

TEST(anchorLayout, placesControlsLeftOfTheWindowAndHiddenOnes) {
  uiTestApp();
  QWidget window;
  auto* layout = new anchorLayout(&window, QSize(400, 300));
  QWidget offLeft, offLeftMoves, hidden;
  // Out of view until the window is widened, as some designs keep a control.
  layout->add(&offLeft, {-412, 214, 250, 22}, anchorLayout::lockLeft | anchorLayout::lockRight);
  layout->add(&offLeftMoves, {-412, 240, 69, 20}, anchorLayout::lockRight);
  layout->add(&hidden, {30, 30, 40, 20});
  hidden.hide();
  window.resize(400, 300);
  window.show();
  QCoreApplication::sendPostedEvents();
  layout->activate();
  EXPECT_EQ(offLeft.geometry(), QRect(-412, 214, 250, 22));
  EXPECT_EQ(offLeftMoves.geometry(), QRect(-412, 240, 69, 20));
  EXPECT_EQ(hidden.geometry(), QRect(30, 30, 40, 20));
  window.resize(900, 300);
  layout->activate();
  // Widening by 500 leaves the start at -412 and stretches 250 to 750; the control locked to the
  // right alone moves to -412 + 500 = 88.
  EXPECT_EQ(offLeft.geometry(), QRect(-412, 214, 750, 22));
  EXPECT_EQ(offLeftMoves.geometry(), QRect(88, 240, 69, 20));
}

TEST(anchorLayout, aControlIsNeverSmallerThanItsText) {
  uiTestApp();
  QWidget window;
  auto* layout = new anchorLayout(&window, QSize(200, 100));
  QLabel label("A rather long caption that needs room");
  // The place is far too small on purpose. With the default locks, left and top, the label grows
  // to the right and downwards.
  layout->add(&label, {10, 10, 20, 5});
  window.resize(200, 100);
  layout->activate();
  EXPECT_GE(label.width(), label.minimumSizeHint().width());
  EXPECT_GE(label.height(), label.minimumSizeHint().height());
}

TEST(anchorLayout, controlsGrowToTheirTextsPushingTheirNeighboursAndTheWindow) {
  uiTestApp();
  QWidget window;
  QFont large = window.font();
  large.setPointSize(14);
  // Set on the window before the controls are added, so that they inherit the larger font and
  // outgrow their places.
  window.setFont(large);
  using L = anchorLayout;
  auto* layout = new anchorLayout(&window, QSize(300, 100));
  auto* question = new QLabel("Incoming messages will not arrive until you relaunch. Quit now?");
  question->setWordWrap(true);
  auto* check = new QCheckBox("Don't ask again, always quit");
  auto* cancel = new QPushButton("Cancel everything");
  auto* ok = new QPushButton("Quit");
  QWidget untouched;
  layout->add(question, {10, 10, 150, 20});
  layout->add(&untouched, {200, 10, 20, 20});
  layout->add(check, {10, 40, 100, 20});
  layout->add(cancel, {150, 70, 60, 20}, L::lockRight | L::lockBottom);
  layout->add(ok, {220, 70, 70, 20}, L::lockRight | L::lockBottom);
  // Replaces the layout's own setting of no constraint, so the window takes the size hint, which
  // is the grown design.
  layout->setSizeConstraint(QLayout::SetFixedSize);
  window.show();
  layout->activate();

  EXPECT_EQ(clippedTexts(window).join('\n').toStdString(), "");
  // A wider gap than the least one closes up to it; nothing pushes what needs no room.
  EXPECT_EQ(check->y(), question->geometry().bottom() + 1 + 8);
  // The question ends at 160 in the design and this widget starts at 200, so the question would
  // have to come closer than 8 pixels to push it.
  EXPECT_EQ(untouched.geometry(), QRect(200, 10, 20, 20));
  // The window grew; the buttons keep their distances to the edges they lock to.
  EXPECT_GT(window.height(), 100);
  EXPECT_GT(window.width(), 300);
  // The designed margin: 300 - (220 + 70) = 10. The 1 is there because QRect's right() is the last
  // pixel inside.
  EXPECT_EQ(window.width() - ok->geometry().right() - 1, 10);
  EXPECT_EQ(window.height() - ok->geometry().bottom() - 1, 10);
  EXPECT_EQ(cancel->y(), ok->y());
  // The design's gap of 10 may close up to 8, but no further.
  EXPECT_LE(cancel->geometry().right() + 1 + 8, ok->x());
  EXPECT_EQ(layout->grown(QSize(200, 50)), QSize(200, 50) + window.size() - QSize(300, 100));

  // A text that changes later makes the window grow again.
  const int before = window.height();
  // The new text invalidates the layout, so the next activation measures all the texts again.
  question->setText(question->text() + " Messages wait for you to come back and take them.");
  layout->activate();
  EXPECT_GT(window.height(), before);
  EXPECT_EQ(clippedTexts(window).join('\n').toStdString(), "");
}

TEST(anchorLayout, placesHiddenControlsAndKeepsClearOfAMenuBar) {
  uiTestApp();
  QWidget window;
  auto* layout = new anchorLayout(&window, QSize(400, 300));
  QMenuBar bar;
  bar.addMenu("File");
  layout->setMenuBar(&bar);
  QWidget shownLater;
  shownLater.hide();
  layout->add(&shownLater, {320, 260, 60, 20}, anchorLayout::lockRight | anchorLayout::lockBottom);
  window.show();
  const int room = bar.sizeHint().height();
  // The bar's height is added on top, so the layout itself gets 500 by 350 and its places begin
  // below the bar.
  window.resize(500, 350 + room);
  layout->activate();
  EXPECT_EQ(shownLater.geometry(), QRect(420, 310 + room, 60, 20));
  shownLater.show();
  // Showing it moves nothing, as the layout had already placed it while hidden.
  EXPECT_EQ(shownLater.geometry(), QRect(420, 310 + room, 60, 20));
  // Moves are made in the window's coordinates and relative to the layout's own place.
  layout->moveBy(&shownLater, -10, -5, 4, 2);
  // The stored place becomes (310, 255, 64, 22) at 400 by 300; the growth of 100 and 50 and the
  // bar's height then give the result.
  EXPECT_EQ(shownLater.geometry(), QRect(410, 305 + room, 64, 22));
}

TEST(anchorLayout, movesRelativeToItsOwnPlacesNotToTheGrownWidget) {
  uiTestApp();
  QWidget window;
  auto* layout = new anchorLayout(&window, QSize(400, 300));
  // A caption wider than its place: the widget is grown, its place is not.
  QLabel label("A caption much wider than its place");
  label.hide();
  layout->add(&label, {10, 10, 20, 15}, anchorLayout::lockLeft | anchorLayout::lockRight);
  window.resize(400, 300);
  window.show();
  layout->activate();
  const int grownWidth = label.width();
  // With both side locks no least text width is applied on top of the place, so the whole 30 shows
  // up in the widget.
  layout->moveBy(&label, 0, 0, 30, 0);
  EXPECT_EQ(label.width(), grownWidth + 30);
  layout->moveBy(&label, 0, 0, -30, 0);
  // The second move starts from the place the first one stored, so opposite moves cancel out
  // exactly.
  EXPECT_EQ(label.width(), grownWidth);
}

TEST(anchorLayout, locksChangeWhereTheControlStandsAndAWindowResizeKeepsNamedPlaces) {
  uiTestApp();
  QWidget window;
  auto* layout = new anchorLayout(&window, QSize(400, 300));
  QWidget text, button, other;
  using L = anchorLayout;
  layout->add(&text, {20, 20, 360, 200}, L::lockAll);
  layout->add(&button, {300, 260, 80, 20}, L::lockRight | L::lockBottom);
  layout->add(&other, {20, 260, 80, 20}, L::lockLeft | L::lockBottom);
  window.resize(400, 300);
  window.show();
  layout->activate();

  // The program makes the window 40 taller, keeping the text and the button where they are.
  layout->keepPlacesThrough({&text, &button}, QSize(400, 340));
  // Has to follow keepPlacesThrough, which takes the difference between the new size and the
  // present one; here it adds 40 to the height both controls are reckoned from.
  window.resize(400, 340);
  layout->activate();
  EXPECT_EQ(text.geometry(), QRect(20, 20, 360, 200));
  EXPECT_EQ(button.geometry(), QRect(300, 260, 80, 20));
  // Not named in the call, so its bottom lock carries it down by 40.
  EXPECT_EQ(other.geometry(), QRect(20, 300, 80, 20));
  // Their locks hold for the user's next resize.
  window.resize(450, 360);
  layout->activate();
  // Reckoned from 400 by 340, not from the design: 50 wider and 20 taller.
  EXPECT_EQ(text.geometry(), QRect(20, 20, 410, 220));
  EXPECT_EQ(button.geometry(), QRect(350, 280, 80, 20));

  // Locks changed at run time leave the control where it is, and act from then on.
  layout->setLocks(&button, L::lockRight | L::lockTop);
  EXPECT_EQ(layout->locksOf(&button), L::lockRight | L::lockTop);
  window.resize(450, 400);
  layout->activate();
  // With its former bottom lock the button would have moved down by 40, to 320.
  EXPECT_EQ(button.geometry(), QRect(350, 280, 80, 20));
}

}  // namespace
}  // namespace quillet
