/*
 * Exercises the main window from outside, by resizing it, clicking, pressing keys and choosing
 * menu items, then checks control places, stored layouts, recorded sends, transcript and
 * clipboard. The fixture owns one host per test. It holds the stored layout, settings, groups and
 * quick replies that a window works from, and it records what the window sends, so a second window
 * on the same host behaves like the next start. Most geometry checks run against one table of
 * places, measured at the design size and again after a fixed growth. Layout changes and delayed
 * work finish only as events are processed, so tests run the event loop between an action and its
 * check.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QLayout>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>

#include "core/SystemAlerts.h"
#include "core/ui/eventLoopTurns.h"
#include "editing/editFieldUndoable.h"
#include "mainwindow/WindowMain.h"
#include "mainwindow/directoryTestHost.h"
#include "mainwindow/mainWindowParts.h"
#include "mainwindow/mainWindowTestHost.h"
#include "mainwindow/zbDisclosure.h"
#include "messages/XJmessage.h"
#include "widgets/YVbuttonGroup.h"
#include "widgets/divider.h"

// Rectangles in failures as numbers.
inline void PrintTo(const QRect& r, std::ostream* os) {
  *os << r.x() << "," << r.y() << " " << r.width() << "x" << r.height();
}

namespace quillet {
namespace {

// The window at a font small enough that no control has to grow beyond its designed place, so
// the places are the design's to the pixel.
class WindowMainTest : public ::testing::Test {
 protected:
  // The comma expression runs uiTestApp() first, since the application must exist before its font
  // can be read. Members are built before this body runs, so the saved font is the original one
  // and windows made later by the tests get the small one.
  WindowMainTest() : saved((uiTestApp(), QApplication::font())) {
    QFont small = saved;
    small.setPointSize(6);
    QApplication::setFont(small);
  }
  // The font belongs to the whole application, so without this the small size would carry over
  // into tests of other fixtures in the same process.
  ~WindowMainTest() override { QApplication::setFont(saved); }

  // The window as a stored layout of the design's size, with the quick-reply bar, makes it.
  std::unique_ptr<WindowMain> makeWindow() {
    // The divider positions agree with the table below: divH 257 is the top of h_div and divV 399
    // is the left edge of v_div. Change them together with the table.
    auto layout = std::make_shared<pellomWinState>();
    layout->top = layout->left = 50;
    layout->width = WindowMain::designWidth;
    layout->height = WindowMain::designHeight;
    layout->ZBvisible = layout->visible = true;
    layout->divH = 257;
    layout->divV = 399;
    // The layout must be in the host before the window is constructed. Without a stored one the
    // window starts with the quick-reply bar hidden, as the first-start test shows.
    host.winStates().set_(QStringLiteral("main"), variant(layout));
    auto window = std::make_unique<WindowMain>(host);
    // Lets the events posted during construction be delivered, so that callers measure a settled
    // layout.
    QCoreApplication::processEvents();
    return window;
  }

  // Gives the place in design coordinates, whose origin lies below a menu bar. With a bar present
  // the widget's own y is larger by menuBarRoom(), so compare table values with this result and
  // not with the widget's geometry.
  static QRect at(WindowMain& window, const char* name) {
    return window.placeOf(window.control(QString::fromLatin1(name)));
  }

  // Types `text` into the composition field as one step.
  static void compose(WindowMain& window, const QString& text) {
    // Replaces whatever the field held and leaves the caret at the end. A test that needs the
    // caret elsewhere has to move it after this call.
    window.outBox->setText(text);
    QTextCursor end = window.outBox->textCursor();
    end.movePosition(QTextCursor::End);
    window.outBox->setTextCursor(end);
  }

  // Creates the file or truncates an existing one, so calling it again brings back a file that a
  // test has removed. The QFile closes on return, before the path is used. The open is checked
  // with EXPECT because ASSERT cannot be used in a function that returns a value.
  QString tempFile(const QString& name) {
    const QString path = host.folder.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("x");
    return path;
  }

  QFont saved;
  // Being a fixture member, it outlives the windows, which are locals of the test bodies. What one
  // window stores here is still present for the next one in the same test.
  directoryHost host;
};

// One control's expected rectangles as x, y, width, height in the coordinates of at(). Comparing
// the two shows the locks: outBox goes from 20,267 375x125 to 20,317 475x125, so it is held to the
// left, right and bottom, while inBox grows in both directions and send_but only moves.
struct designedPlace {
  const char* name;
  QRect design;
  QRect grown;  // after the window grew by 100 x 50
};

// The design's places, and where the locks take them when the window grows by 100 x 50.
const designedPlace places[] = {
    {"funnies_stxt", {21, 8, 541, 15}, {21, 8, 641, 15}},
    {"outBox", {20, 267, 375, 125}, {20, 317, 475, 125}},
    {"dests_lb", {409, 59, 153, 333}, {509, 59, 153, 383}},
    {"send_but", {492, 404, 70, 20}, {592, 454, 70, 20}},
    {"attach_well_mac", {241, 5, 56, 28}, {241, 5, 56, 28}},
    {"scanning", {560, 5, 16, 16}, {660, 5, 16, 16}},
    {"transferProgressBar", {20, 403, 282, 12}, {20, 453, 382, 12}},
    {"transferProgressCaption", {21, 414, 284, 15}, {21, 464, 384, 15}},
    {"flasherPic", {5, 20, 11, 14}, {5, 20, 11, 14}},
    {"hangup_but", {362, 404, 70, 20}, {462, 454, 70, 20}},
    {"winMenuSeparator", {-4, -1, 617, 4}, {-4, -1, 717, 4}},
    {"groups_bvb", {409, 36, 153, 23}, {509, 36, 153, 23}},
    {"reminder_bvb", {314, 404, 36, 22}, {414, 454, 36, 22}},
    {"attachments_bvb", {444, 404, 36, 22}, {544, 454, 36, 22}},
    {"v_div", {399, 36, 7, 356}, {499, 36, 7, 406}},
    {"h_div", {20, 257, 375, 7}, {20, 307, 475, 7}},
    {"destGuessField", {409, 24, 153, 11}, {509, 24, 153, 11}},
    {"transcriptArchive_but", {21, 15, 50, 18}, {21, 15, 50, 18}},
    {"transcriptClear_but", {76, 15, 50, 18}, {76, 15, 50, 18}},
    {"transcriptPrint_but", {130, 15, 50, 18}, {130, 15, 50, 18}},
    {"transcriptSaveAs_but", {184, 15, 50, 18}, {184, 15, 50, 18}},
    {"ZBbuttonsSeparator", {20, 429, 542, 4}, {20, 479, 642, 4}},
    {"zb_pop", {5, 424, 10, 10}, {5, 474, 10, 10}},
    {"inBox", {20, 36, 375, 219}, {20, 36, 475, 269}},
};

TEST_F(WindowMainTest, placesEveryControlAsDesignedAndByItsLocksBelowAMenuBar) {
  auto window = makeWindow();
  // Declared after the window so that it is destroyed first. Setting it on the layout makes it a
  // child of the window, and a window destroyed before it would try to delete this stack object.
  QMenuBar bar;
  bar.addMenu(QStringLiteral("File"));
  window->layout()->setMenuBar(&bar);
  QCoreApplication::processEvents();
  // Without real room taken by the bar, the checks below would pass without testing any offset, so
  // the test stops here if there is none.
  ASSERT_GT(window->menuBarRoom(), 0);
  EXPECT_EQ(window->Height(), WindowMain::designHeight);
  EXPECT_EQ(window->width(), WindowMain::designWidth);
  for (const designedPlace& p : places) EXPECT_EQ(at(*window, p.name), p.design) << p.name;
  EXPECT_TRUE(window->reminder_bvb->isVisibleTo(window.get())) << "a reminder must be reachable";

  // The growth has to be exactly 100 x 50, the amount the table's second rectangles were worked
  // out for.
  window->resize(window->width() + 100, window->height() + 50);
  QCoreApplication::processEvents();
  for (const designedPlace& p : places) EXPECT_EQ(at(*window, p.name), p.grown) << p.name;
  // Nothing is clipped by the menu bar: the content starts below it.
  EXPECT_EQ(window->control(QStringLiteral("inBox"))->y(), 36 + window->menuBarRoom());
}

// The reminder is chosen in this window, so its button must be in reach: shown, inside the
// window, and clear of its neighbours (the transfer's bar and caption show only while sending).
TEST_F(WindowMainTest, theReminderButtonShowsBesideTheComposingFieldClearOfItsNeighbours) {
  auto window = makeWindow();
  window->show();
  QCoreApplication::processEvents();
  // The shown state comes first because makeWindow() starts with the bar shown. The first pass
  // therefore needs no click, and the second clicks zb_pop once to hide it.
  for (const bool barShown : {true, false}) {
    SCOPED_TRACE(barShown ? "quick replies shown" : "quick replies hidden");
    if (window->quickRepliesShown() != barShown) {
      QTest::mouseClick(window->zb_pop, Qt::LeftButton);
      QCoreApplication::processEvents();
    }
    const QRect reminder = at(*window, "reminder_bvb");
    EXPECT_TRUE(window->reminder_bvb->isVisible());
    // Uses Height() and not height(), since at() measures from below any menu bar and the bounds
    // must be in the same coordinates.
    EXPECT_TRUE(QRect(0, 0, window->width(), window->Height()).contains(reminder));
    EXPECT_EQ(reminder.top(), at(*window, "attachments_bvb").top());
    // At the design size the button covers x 314 to 349 and y 404 to 425. The progress bar ends at
    // x 301, hangup_but starts at 362 and outBox ends at y 391, so there is little room to move
    // any of them.
    for (const char* neighbour : {"outBox", "transferProgressBar", "transferProgressCaption",
                                  "hangup_but", "attachments_bvb", "send_but"})
      EXPECT_FALSE(reminder.intersects(at(*window, neighbour))) << neighbour;
  }
}

TEST_F(WindowMainTest, dividersStopAtTheirLimits) {
  auto window = makeWindow();
  // Each delta overshoots on purpose. From 399 a move by -1000 would lead to -601, but v_div has
  // to stop at 170. The limits hold for a window of the design size.
  struct {
    divider* bar;
    int delta, expected;
  } const cases[] = {
      {window->v_div, -1000, 170},
      {window->v_div, 1000, 462},
      {window->h_div, -1000, 96},
      {window->h_div, 1000, 327},
  };
  for (const auto& c : cases) {
    // Read from the widget itself because only the difference to a later reading is used, so any
    // offset between widget and design coordinates cancels out.
    const int before = c.bar->isVertical() ? c.bar->x() : c.bar->y();
    c.bar->moveDivider(c.delta, true, false);
    EXPECT_EQ(c.bar->isVertical() ? window->dividerV() : window->dividerH(), c.expected);
    // Puts the divider back so that the next case starts from the same place: after stopping at
    // 170 it moves by 399 - 170 = 229. Otherwise one case's limit would be the next one's start.
    c.bar->moveDivider(before - (c.bar->isVertical() ? c.bar->x() : c.bar->y()), true, false);
  }
}

TEST_F(WindowMainTest, aDividerDragMovesItsNeighboursAndAResizeAfterItDoesNotDrift) {
  auto window = makeWindow();
  window->v_div->moveDivider(30, true, false);
  window->h_div->moveDivider(-20, true, false);
  // The outer edges stay while the shared ones follow the dividers. Moving v_div by 30 widens
  // outBox from 375 to 405 and narrows dests_lb from 153 to 123 with its right edge still at 561.
  // Moving h_div by -20 raises outBox's top from 267 to 247 and adds the same 20 to its height.
  EXPECT_EQ(at(*window, "outBox"), QRect(20, 247, 405, 145));
  EXPECT_EQ(at(*window, "inBox"), QRect(20, 36, 405, 199));
  EXPECT_EQ(at(*window, "h_div"), QRect(20, 237, 405, 7));
  EXPECT_EQ(at(*window, "dests_lb"), QRect(439, 59, 123, 333));
  EXPECT_EQ(at(*window, "groups_bvb"), QRect(439, 36, 123, 23));
  EXPECT_EQ(at(*window, "destGuessField"), QRect(439, 24, 123, 11));

  std::map<QString, QRect> afterDrag;
  for (const designedPlace& p : places) afterDrag[p.name] = at(*window, p.name);
  // Several rounds, because an error of a pixel per resize could pass unnoticed once but would add
  // up. The places after the drag are the baseline, so a resize that fell back to the design's
  // places would fail too.
  for (int round = 0; round < 3; ++round) {
    window->resize(window->width() + 100, window->height() + 50);
    QCoreApplication::processEvents();
    // Checked while the window is still large, to show that the locks worked on the dragged places
    // and that the resize was not simply ignored: the right edge goes from 561 to 661.
    EXPECT_EQ(at(*window, "dests_lb").right(), afterDrag["dests_lb"].right() + 100);
    window->resize(window->width() - 100, window->height() - 50);
    QCoreApplication::processEvents();
  }
  for (const designedPlace& p : places) EXPECT_EQ(at(*window, p.name), afterDrag[p.name]) << p.name;
}

TEST_F(WindowMainTest, theQuickReplyBarHiddenAndShownAgainRestoresEveryPlace) {
  auto window = makeWindow();
  std::map<QString, QRect> shown;
  for (const designedPlace& p : places) shown[p.name] = at(*window, p.name);
  const int height = window->Height();

  // The bar is toggled through its disclosure control, as a person would do it, so the click
  // handling is covered together with the layout change.
  QTest::mouseClick(window->zb_pop, Qt::LeftButton);
  QCoreApplication::processEvents();
  EXPECT_FALSE(window->quickRepliesShown());
  // The disclosure control reports 0 while the bar is hidden and 3 while it is shown.
  EXPECT_EQ(window->zb_pop->facing(), 0);
  // 429 is the top of ZBbuttonsSeparator in the table, so the window without the bar ends 7 pixels
  // below that line, at 436.
  EXPECT_EQ(window->Height(), 429 + 7);
  EXPECT_EQ(at(*window, "inBox"), shown["inBox"]);
  EXPECT_EQ(at(*window, "send_but"), shown["send_but"]);
  // The choice is saved at once, with room for the bar in the stored height.
  auto saved = host.winStates().get(QStringLiteral("main")).as<pellomWinState>();
  // Stops here on a missing layout, since the next checks dereference it. The local name hides the
  // fixture's font of the same name.
  ASSERT_TRUE(saved);
  EXPECT_FALSE(saved->ZBvisible);
  // The stored height is 465 while the window on screen has 436, so the two must not be compared
  // or swapped.
  EXPECT_EQ(saved->height, 429 + 28 + 8);

  QTest::mouseClick(window->zb_pop, Qt::LeftButton);
  QCoreApplication::processEvents();
  EXPECT_EQ(window->Height(), height);
  EXPECT_EQ(window->zb_pop->facing(), 3);
  for (const designedPlace& p : places) EXPECT_EQ(at(*window, p.name), shown[p.name]) << p.name;
  // The locks hold again for the user's next resize.
  window->resize(window->width(), window->height() + 40);
  // The resize adds 40 to the height only. A button locked to the bottom has to follow by the same
  // amount, from 404 to 444.
  QCoreApplication::processEvents();
  EXPECT_EQ(at(*window, "send_but").top(), shown["send_but"].top() + 40);
}

// Does not use makeWindow(), which would store a layout. The host is new here, so the first window
// finds none under "main".
TEST_F(WindowMainTest, aFirstStartHidesTheBarAndSavesTheLayoutWhichTheNextStartRestores) {
  {
    WindowMain window(host);
    QCoreApplication::processEvents();
    EXPECT_FALSE(window.quickRepliesShown());
    EXPECT_EQ(window.Height(), 429 + 7);
    // Both changes differ from what the first start chose, so finding them in the second window
    // proves that they were stored and are not just defaults again.
    window.ZBsetVisible(true);
    window.v_div->moveDivider(40, true, false);
    // Must come before close(): while the host is not quitting, closing only asks it to hide the
    // program and the window stays open.
    host.quit = true;
    window.close();
  }
  // Read after the first window is gone, so the values come from the host's store. The divider
  // started at 399 and was moved by 40, which gives 439.
  auto saved = host.winStates().get(QStringLiteral("main")).as<pellomWinState>();
  ASSERT_TRUE(saved);
  EXPECT_TRUE(saved->ZBvisible);
  EXPECT_EQ(saved->divV, 439);
  WindowMain again(host);
  QCoreApplication::processEvents();
  EXPECT_TRUE(again.quickRepliesShown());
  EXPECT_EQ(again.dividerV(), 439);
  EXPECT_EQ(again.Height(), WindowMain::designHeight);
}

TEST_F(WindowMainTest, sendKeysFollowTheSettingAndTheSendButton) {
  // One key press with its outcome. With returnSends on, Return sends and Ctrl+Return breaks the
  // line; with it off they change places. Enter on the keypad sends under both settings. If the
  // send button is disabled nothing is sent: Return and Ctrl+Return then insert a line break,
  // while keypad Enter leaves the text as it was.
  struct keyCase {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    bool returnSends, sendEnabled;
    bool sends;
    const char* textAfter;  // when nothing was sent
  } const cases[] = {
      {Qt::Key_Return, Qt::NoModifier, true, true, true, ""},
      {Qt::Key_Return, Qt::NoModifier, true, false, false, "a\nb"},
      {Qt::Key_Return, Qt::NoModifier, false, true, false, "a\nb"},
      {Qt::Key_Return, Qt::NoModifier, false, false, false, "a\nb"},
      {Qt::Key_Return, Qt::ControlModifier, true, true, false, "ab\n"},
      {Qt::Key_Return, Qt::ControlModifier, true, false, false, "ab\n"},
      {Qt::Key_Return, Qt::ControlModifier, false, true, true, ""},
      {Qt::Key_Return, Qt::ControlModifier, false, false, false, "ab\n"},
      {Qt::Key_Enter, Qt::KeypadModifier, true, true, true, ""},
      {Qt::Key_Enter, Qt::KeypadModifier, false, true, true, ""},
      {Qt::Key_Enter, Qt::KeypadModifier, true, false, false, "ab"},
      {Qt::Key_Enter, Qt::KeypadModifier, false, false, false, "ab"},
  };
  auto window = makeWindow();
  for (const keyCase& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "key " << c.key << " ctrl " << bool(c.modifiers) << " returnSends "
                 << c.returnSends << " enabled " << c.sendEnabled);
    host.sends.clear();
    // Clears the recipient chosen by an earlier case. Otherwise the send button would stay enabled
    // in the cases that need it disabled, which the assertion below would catch.
    window->clearMainWindowSetup();
    window->setReturnKeySends(c.returnSends);
    if (c.sendEnabled) window->selectDest(QStringLiteral("beta"));
    compose(*window, QStringLiteral("ab"));
    QTextCursor middle = window->outBox->textCursor();
    // With the caret between the two letters, the result tells where a break went: "a\nb" means at
    // the caret, "ab\n" means at the end of the text, which is what Ctrl+Return is expected to do
    // wherever the caret stands.
    middle.setPosition(1);
    window->outBox->setTextCursor(middle);
    ASSERT_EQ(window->send_but->isEnabled(), c.sendEnabled);
    QTest::keyClick(window->outBox, c.key, c.modifiers);
    // An assertion because the next lines index the first send. It also catches a key that is
    // handled twice, by the field and again by the window.
    ASSERT_EQ(host.sends.size(), c.sends ? 1u : 0u);
    if (c.sends) {
      EXPECT_EQ(host.sends[0].text, QStringLiteral("ab"));
      EXPECT_EQ(host.sends[0].recipients, QStringList{QStringLiteral("beta")});
    }
    EXPECT_EQ(window->outBox->toPlainText(), QString::fromLatin1(c.textAfter));
  }
}

TEST_F(WindowMainTest, tabMovesThroughTheFillInPlacesThenLeavesTheField) {
  auto window = makeWindow();
  window->outBox->setFocus();
  // Counting from 0, the first ": " takes positions 2 and 3 and the second takes 12 and 13. The
  // places to fill in are therefore at 4 and 14, just after each space.
  compose(*window, QStringLiteral("To: \nSubject: "));
  QTextCursor start = window->outBox->textCursor();
  start.setPosition(0);
  window->outBox->setTextCursor(start);
  EXPECT_TRUE(window->selectNextField());
  EXPECT_EQ(window->outBox->textCursor().position(), 4);
  EXPECT_TRUE(window->selectNextField());
  EXPECT_EQ(window->outBox->textCursor().position(), 14);
  // With no further ": " after the caret the result is false and the caret stays, which leaves Tab
  // free to move the focus on.
  EXPECT_FALSE(window->selectNextField());
  EXPECT_EQ(window->outBox->textCursor().position(), 14);

  // A ": " that starts right at the caret is the next fill-in, not one to pass over.
  start.setPosition(12);
  // Position 12 is the colon of "Subject: " itself, so a search that began one character later
  // would miss this place.
  window->outBox->setTextCursor(start);
  EXPECT_TRUE(window->selectNextField());
  EXPECT_EQ(window->outBox->textCursor().position(), 14);
}

TEST_F(WindowMainTest, anEmptyTextNamesTheAttachments) {
  auto window = makeWindow();
  // The files must really exist, because a send checks its attachments on disk and stops when one
  // is missing.
  const QString a = tempFile(QStringLiteral("a.txt")), b = tempFile(QStringLiteral("b.txt"));
  struct {
    QStringList files;
    QString typed, sent;
  } const cases[] = {
      {{a}, {}, QStringLiteral("Attachment: a.txt")},
      {{a, b}, {}, QStringLiteral("Attachments: a.txt, b.txt")},
      {{a, b}, QStringLiteral("see these"), QStringLiteral("see these")},
  };
  for (const auto& c : cases) {
    // The host keeps adding to its list of sends, so it is emptied for each case to make index 0
    // the send under test.
    host.sends.clear();
    window->selectDest(QStringLiteral("beta"));
    compose(*window, c.typed);
    window->attachmentsAdd(c.files);
    ASSERT_TRUE(window->send_but->isEnabled());
    window->cmdSendMessage();
    ASSERT_EQ(host.sends.size(), 1u);
    EXPECT_EQ(host.sends[0].text, c.sent);
    ASSERT_TRUE(host.sends[0].attacher);
    // The attachments travel with the message even when typed text replaces the line that names
    // them.
    EXPECT_EQ(host.sends[0].attacher->getCount(), c.files.size());
    // The composition is reset; the recipients stay and Hang up opens.
    EXPECT_FALSE(window->attachments);
    EXPECT_TRUE(window->outBox->toPlainText().isEmpty());
    EXPECT_EQ(window->recipients().selectedNames(), QStringList{QStringLiteral("beta")});
    EXPECT_TRUE(window->hangup_but->isEnabled());
  }
}

// Send pressed while a long paste still goes in waits for it: the message holds the whole paste,
// a long line the field shows cut given whole, and the field is emptied after it.
TEST_F(WindowMainTest, aSendDuringALongPasteSendsAllOfIt) {
  auto window = makeWindow();
  window->selectDest(QStringLiteral("beta"));
  // The short first line puts a line break into the text, so the test covers the break as well as
  // the very long line after it.
  const QString text = QStringLiteral("first line\n") + eventLoopTurns::unbrokenLine(100'000);
  QGuiApplication::clipboard()->setText(text);
  window->outBox->setFocus();
  window->outBox->menuHandler(QStringLiteral("EditPaste"));
  // If the paste had already finished here, the click below would send at once and the waiting
  // would not be tested.
  ASSERT_TRUE(window->outBox->pasting());
  ASSERT_TRUE(window->send_but->isEnabled());
  window->send_but->click();
  EXPECT_TRUE(host.sends.empty()) << "sent before the paste was in";
  // The count only bounds the loop, so that a paste that never ends fails at the next assertion
  // and does not hang the run.
  for (int turns = 0; window->outBox->core().waits() && turns < 100'000; ++turns)
    QCoreApplication::processEvents();
  ASSERT_EQ(host.sends.size(), 1u);
  // Compares inside EXPECT_TRUE so that a failure prints the number of characters and not two
  // texts of more than 100,000 each.
  EXPECT_TRUE(host.sends[0].text == text) << host.sends[0].text.size() << " characters sent";
  EXPECT_TRUE(window->outBox->toPlainText().isEmpty());
}

TEST_F(WindowMainTest, aMissingAttachedFileStopsTheSendAndClearsTheAttachments) {
  auto window = makeWindow();
  std::vector<SystemAlerts::alertRequest> alerts;
  // Records each alert and answers at once, so that no dialog is left waiting for a person during
  // the test.
  auto previous = SystemAlerts::setAlertPresenter([&](const SystemAlerts::alertRequest& r) {
    alerts.push_back(r);
    return 1;
  });
  const QString a = tempFile(QStringLiteral("a.txt")), b = tempFile(QStringLiteral("b.txt"));
  struct {
    QStringList removed;
    QString message;
  } const cases[] = {
      {{a}, QStringLiteral("The following attachment is missing: ")},
      {{a, b}, QStringLiteral("The following attachments are missing: ")},
  };
  for (const auto& c : cases) {
    alerts.clear();
    // The case before this one deleted one or both files, and they have to exist again before they
    // can be attached.
    tempFile(QStringLiteral("a.txt"));
    tempFile(QStringLiteral("b.txt"));
    window->selectDest(QStringLiteral("beta"));
    compose(*window, QStringLiteral("here"));
    window->attachmentsAdd({a, b});
    // Removed after attaching and before sending, so it is the check made at send time that has to
    // notice.
    for (const QString& gone : c.removed) QFile::remove(gone);
    window->cmdSendMessage();
    EXPECT_TRUE(host.sends.empty());
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].type, SystemAlerts::cautionAlert);
    EXPECT_EQ(alerts[0].message, c.message);
    // The explanation lists the missing files by full path, one per carriage return, then an empty
    // line and the advice. With one of the two files gone only that one is listed, yet both
    // attachments are cleared.
    EXPECT_EQ(alerts[0].explanation,
              c.removed.join(QLatin1Char('\r')) +
                  QStringLiteral("\r\rAll attachments have been cleared.  Please re-attach the "
                                 "desired files."));
    EXPECT_FALSE(window->attachments);
    EXPECT_EQ(window->outBox->toPlainText(), QStringLiteral("here"));
  }
  SystemAlerts::setAlertPresenter(previous);
}

TEST_F(WindowMainTest, aReminderWithoutRecipientsGoesToTheUser) {
  auto window = makeWindow();
  compose(*window, QStringLiteral("call the bank"));
  EXPECT_FALSE(window->send_but->isEnabled());
  // Set directly on the host, which does not refresh the window's buttons. The explicit
  // enableOutBoxButtons() call does, and with a delay set the send button opens without any
  // recipient selected.
  host.reminder->delay = 4e9;
  window->enableOutBoxButtons();
  ASSERT_TRUE(window->send_but->isEnabled());
  window->cmdSendMessage();
  ASSERT_EQ(host.sends.size(), 1u);
  EXPECT_EQ(host.sends[0].recipients, QStringList{QStringLiteral("alpha")});
  EXPECT_EQ(host.sends[0].reminderTime, 4e9);
  // To oneself with the recipients hidden: no line at send time; the reminder is cleared.
  EXPECT_TRUE(window->transcript().plainText().isEmpty());
  EXPECT_EQ(host.reminder->delay, 0);
}

TEST_F(WindowMainTest, hangingUpSendsEmptyToTheSelectedAndResetsEverything) {
  auto window = makeWindow();
  window->selectDestsFromString(QStringLiteral("beta;gamma"));
  // A real send comes first because it is what makes Hang Up available.
  compose(*window, QStringLiteral("first"));
  window->cmdSendMessage();
  // Text and an attachment are left waiting so that the test can show both are thrown away and
  // neither goes out with the hang-up.
  compose(*window, QStringLiteral("never sent"));
  window->attachmentsAdd({tempFile(QStringLiteral("a.txt"))});
  ASSERT_TRUE(window->hangup_but->isEnabled());
  host.sends.clear();

  QTest::mouseClick(window->hangup_but, Qt::LeftButton);
  // Both recipients share one send, so a count of two would mean one message for each of them.
  ASSERT_EQ(host.sends.size(), 1u);
  EXPECT_EQ(host.sends[0].type, QStringLiteral("hang"));
  EXPECT_TRUE(host.sends[0].text.isEmpty());
  EXPECT_FALSE(host.sends[0].attacher);
  EXPECT_EQ(host.sends[0].recipients, (QStringList{"beta", "gamma"}));
  EXPECT_TRUE(window->transcript().plainText().contains(QStringLiteral("[Hang Up]")));
  EXPECT_TRUE(window->recipients().selectedNames().isEmpty());
  EXPECT_TRUE(window->outBox->toPlainText().isEmpty());
  EXPECT_FALSE(window->attachments);
  EXPECT_FALSE(window->hangup_but->isEnabled());
  EXPECT_FALSE(window->canHangUp);
}

TEST_F(WindowMainTest, aReceivedHangUpDeselectsOnlyItsSender) {
  auto window = makeWindow();
  window->selectDestsFromString(QStringLiteral("beta;gamma"));
  // Set directly in place of a send beforehand, so that the button's state below depends on the
  // received message and on who is still selected.
  window->canHangUp = true;
  auto hangUp = std::make_shared<XJmessage>();
  hangUp->set(QStringLiteral("orig"), variant(QStringLiteral("beta")));
  hangUp->set(QStringLiteral("text"), variant(QString()));
  window->doHangup(hangUp);
  EXPECT_EQ(window->recipients().selectedNames(), QStringList{QStringLiteral("gamma")});
  EXPECT_TRUE(window->transcript().plainText().contains(QStringLiteral("beta: ")));
  // gamma is still selected after beta has gone, so there is still somebody to hang up on.
  EXPECT_TRUE(window->hangup_but->isEnabled());
  EXPECT_EQ(window->lastFrom, QStringLiteral("beta"));
}

TEST_F(WindowMainTest, aReceivedHangUpIsArchivedOnALaterTurnWithTheHangUpsOfTheMeantime) {
  auto window = makeWindow();
  host.prefs().set(QStringLiteral("archiveOnHangup"), true);
  host.prefs().set(QStringLiteral("showWindowArchivesNote"), true);
  // Both hang-ups arrive before the event loop runs again, so they have to share one archive and
  // one note.
  for (const char* sender : {"beta", "gamma"}) {
    auto hangUp = std::make_shared<XJmessage>();
    hangUp->set(QStringLiteral("orig"), variant(QString::fromLatin1(sender)));
    hangUp->set(QStringLiteral("text"), variant(QString()));
    window->doHangup(hangUp);
  }
  // The note's dialog waits on the person: never while the arrival is handled.
  EXPECT_EQ(host.archiveNotesAsked, 0);
  QCoreApplication::processEvents();
  EXPECT_EQ(host.archiveNotesAsked, 1);
  const QString text = window->transcript().plainText();
  EXPECT_LT(text.indexOf(QStringLiteral("gamma: ")),
            text.indexOf(QStringLiteral("[Transcript Archived]")));
  // indexOf() returns -1 for text that is not found, which would satisfy the comparison above.
  // This check makes sure that gamma's line is really there.
  EXPECT_GE(text.indexOf(QStringLiteral("gamma: ")), 0);
  // One more turn shows that the second hang-up did not leave an archive of its own waiting.
  QCoreApplication::processEvents();
  EXPECT_EQ(host.archiveNotesAsked, 1);
}

// A transcript kept for the next start has its peer's name beside its file, so that the archive
// made from it then names him; without a file to keep it in, nothing is kept.
TEST_F(WindowMainTest, aTranscriptKeptForTheNextStartNamesItsPeerBesideIt) {
  {
    auto window = makeWindow();
    EXPECT_FALSE(window->keepTranscriptForNextStart());
  }
  host.outOfViewFile = host.folder.filePath(QStringLiteral("transcript out of view"));
  auto window = makeWindow();
  auto message = std::make_shared<XJmessage>();
  // The accented letter shows the encoding: U+00E9 must be written as the two UTF-8 bytes C3 A9,
  // so the file holds five bytes for four letters.
  message->set(QStringLiteral("orig"), variant(QStringLiteral("b\u00e9ta")));
  message->set(QStringLiteral("text"), variant(QStringLiteral("hello")));
  window->addMessageToTranscript(message);
  window->keepTranscriptForNextStart();
  QFile from(host.outOfViewFile + QStringLiteral(" from"));
  ASSERT_TRUE(from.open(QIODevice::ReadOnly));
  EXPECT_EQ(from.readAll(), QByteArray("b\xc3\xa9ta"));
}

TEST_F(WindowMainTest, ctrlAndADigitSendsThatQuickReplyOnce) {
  auto window = makeWindow();
  window->selectDest(QStringLiteral("beta"));
  compose(*window, QStringLiteral("typed"));
  const QString a = tempFile(QStringLiteral("a.txt"));
  window->attachmentsAdd({a});
  struct {
    // The key goes once to the text field and once to the window itself, since the shortcut has to
    // work wherever the focus is.
    QWidget* target;
    Qt::Key key;
    std::vector<QString> sent;
  } const cases[] = {
      {window->outBox, Qt::Key_1, {QStringLiteral("Yes.")}},
      {window.get(), Qt::Key_1, {QStringLiteral("Yes.")}},
      {window->outBox, Qt::Key_8, {QStringLiteral("Please tell them to hold.")}},
      {window->outBox, Qt::Key_9, {}},
      {window->outBox, Qt::Key_0, {}},
  };
  for (const auto& c : cases) {
    host.sends.clear();
    QTest::keyClick(c.target, c.key, Qt::ControlModifier);
    // The exact count matters: a key handled by both the field and the window would send the reply
    // twice. Digits without a reply, 9 and 0 here, must send nothing.
    ASSERT_EQ(host.sends.size(), c.sent.size()) << c.key;
    for (size_t i = 0; i < c.sent.size(); ++i) EXPECT_EQ(host.sends[i].text, c.sent[i]);
  }
  // The first quick reply took the attachments along; the typed text stays.
  EXPECT_EQ(window->outBox->toPlainText(), QStringLiteral("typed"));
  EXPECT_FALSE(window->attachments);
}

// Shift turns the top row's digits into other characters; Command-Shift-digit still means the
// digit on the key (here Ctrl+Shift+0, every recipient, typed as ")" on a US keyboard).
TEST_F(WindowMainTest, ctrlShiftDigitReadsTheKeyNotWhatShiftTypes) {
  auto window = makeWindow();
  window->selectDest(QStringLiteral("beta"));
  // Built by hand because QTest::keyClick() cannot pass a native scan code, the argument after the
  // modifiers. Key and text both carry the shifted character, as they would from a real keyboard.
  QKeyEvent shifted(QEvent::KeyPress, Qt::Key_ParenRight, Qt::ControlModifier | Qt::ShiftModifier,
                    19, 0, 0, QStringLiteral(")"));
  QApplication::sendEvent(window.get(), &shifted);
  // Only beta was selected before the key, so finding gamma shows that the selection was widened.
  EXPECT_TRUE(window->recipients().selectedNames().contains(QStringLiteral("gamma")));
}

// Control-Shift and a digit past the last group is no key of the window's: it goes on.
TEST_F(WindowMainTest, ctrlShiftDigitPastTheLastGroupIsLeftAlone) {
  // The only group, with gamma as its member, so digit 1 selects it and digit 2 is already past
  // the end.
  host.groups().set_(QStringLiteral("Team"), variant(QStringLiteral("gamma")));
  auto window = makeWindow();
  QKeyEvent first(QEvent::KeyPress, Qt::Key_1, Qt::ControlModifier | Qt::ShiftModifier);
  QApplication::sendEvent(window.get(), &first);
  EXPECT_TRUE(first.isAccepted());
  EXPECT_EQ(window->recipients().selectedNames(), QStringList{QStringLiteral("gamma")});
  // A new event counts as accepted until a handler ignores it, so finding it not accepted below
  // shows that the window passed it on.
  QKeyEvent second(QEvent::KeyPress, Qt::Key_2, Qt::ControlModifier | Qt::ShiftModifier);
  QApplication::sendEvent(window.get(), &second);
  EXPECT_FALSE(second.isAccepted());
  EXPECT_FALSE(window->handleSpecialCommandKeys(QStringLiteral("2"), true));
  EXPECT_EQ(window->recipients().selectedNames(), QStringList{QStringLiteral("gamma")});
}

TEST_F(WindowMainTest, quickRepliesFollowTheStoreAndTheSelection) {
  // The replies have to be in the host before the window builds its buttons from them. The
  // captions differ from the texts so that the checks can tell which of the two is sent.
  host.setReplies({{"Sure", "Sure thing."}, {"A & B", "Both."}, {"Later", "Later."}});
  auto window = makeWindow();
  ASSERT_TRUE(window->quickReplies());
  const auto& buttons = window->quickReplies()->buttons();
  ASSERT_EQ(buttons.size(), 3u);
  // Qt reads a single "&" in a button's text as a shortcut mark, so a caption that contains one is
  // a case of its own.
  EXPECT_EQ(YVbuttonGroup::captionOf(*buttons[1]), QStringLiteral("A & B"));
  EXPECT_FALSE(buttons[0]->isEnabled());
  window->selectDest(QStringLiteral("beta"));
  EXPECT_TRUE(buttons[0]->isEnabled());
  QTest::mouseClick(buttons[1].get(), Qt::LeftButton);
  ASSERT_EQ(host.sends.size(), 1u);
  EXPECT_EQ(host.sends[0].text, QStringLiteral("Both."));
  host.sends.clear();
  QTest::keyClick(window->outBox, Qt::Key_3, Qt::ControlModifier);
  // There are three replies, so this key has none to send, and the single send counted below must
  // come from Ctrl+3.
  QTest::keyClick(window->outBox, Qt::Key_4, Qt::ControlModifier);
  ASSERT_EQ(host.sends.size(), 1u);
  EXPECT_EQ(host.sends[0].text, QStringLiteral("Later."));
}

TEST_F(WindowMainTest, theMenusFollowTheSettingsAndTheWindowsState) {
  auto window = makeWindow();
  std::map<QString, QAction*> items;
  for (const char* name : {"ToolsScanNetwork", "ToolsCheckSpelling", "ToolsTimestamps",
                           "ToolsRecipients", "ToolsDeleteAttachments"})
    items[QString::fromLatin1(name)] = new QAction(window.get());
  // Returns null for a name that is not among the items made here, so EnableMenuItems() can be
  // given only part of the menus.
  const auto lookup = [&](const QString& name) {
    const auto found = items.find(name);
    return found == items.end() ? nullptr : found->second;
  };
  host.prefs().set(QStringLiteral("showTimestamps"), variant(false));
  window->EnableMenuItems(lookup);
  EXPECT_EQ(items["ToolsTimestamps"]->text(), QStringLiteral("Show Time-stamps"));
  // The two spaces are part of the expected text, which is compared exactly.
  EXPECT_EQ(items["ToolsRecipients"]->text(), QStringLiteral("Show  Recipients"));
  EXPECT_FALSE(items["ToolsCheckSpelling"]->isEnabled());
  EXPECT_TRUE(items["ToolsScanNetwork"]->isEnabled());
  EXPECT_FALSE(items["ToolsDeleteAttachments"]->isVisible());

  // The result is false although the choice takes effect: the item's text changes from "Show" to
  // "Hide" at the next EnableMenuItems().
  EXPECT_FALSE(window->menuHandler(QStringLiteral("ToolsTimestamps")));
  host.scanRunning = true;
  window->attachmentWell().setVisible(true);
  window->EnableMenuItems(lookup);
  EXPECT_EQ(items["ToolsTimestamps"]->text(), QStringLiteral("Hide Time-stamps"));
  EXPECT_FALSE(items["ToolsScanNetwork"]->isEnabled());
  EXPECT_TRUE(items["ToolsDeleteAttachments"]->isVisible());

  // One administration drawer at most; closing it lets the next choice open a new one.
  window->menuHandler(QStringLiteral("ToolsAdminister"));
  window->menuHandler(QStringLiteral("ToolsAdminister"));
  EXPECT_EQ(host.adminDrawers, 1);
  host.adminClosed();
  window->menuHandler(QStringLiteral("ToolsAdminister"));
  EXPECT_EQ(host.adminDrawers, 2);
}

TEST_F(WindowMainTest, plainCopyAndCutLeaveTheTranscriptWhole) {
  auto window = makeWindow();
  window->setCopyPref(false);
  window->addMessageTextToTranscript(QStringLiteral("beta"), QStringLiteral("hello there"),
                                     QString(), list(), 0);
  auto* transcript = qobject_cast<QTextEdit*>(window->inBox);
  ASSERT_TRUE(transcript);
  transcript->setFocus();
  // A widget holds the application's focus only while its window is the active one, and the edit
  // commands below depend on which field has the focus.
  QApplication::setActiveWindow(window.get());
  transcript->selectAll();
  const QString before = transcript->toPlainText();
  // A known text on the clipboard makes it visible if the cut writes anything there.
  QGuiApplication::clipboard()->setText(QStringLiteral("untouched"));
  // The cut is reported as handled, yet it changes neither the transcript nor the clipboard.
  EXPECT_TRUE(window->menuHandler(QStringLiteral("EditCut")));
  EXPECT_EQ(transcript->toPlainText(), before);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("untouched"));

  window->selectDestsFromString(QStringLiteral("beta;gamma"));
  window->dests_lb->setFocus();
  EXPECT_TRUE(window->menuHandler(QStringLiteral("EditCopy")));
  // With the recipient list focused, copy takes the selected names, joined by carriage returns.
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("beta\rgamma"));
  window->setCopyPref(true);
  EXPECT_FALSE(window->menuHandler(QStringLiteral("EditCopy")));
}

TEST_F(WindowMainTest, theCloseBoxHidesTheProgramUntilItQuits) {
  auto window = makeWindow();
  window->close();
  // The host only counts the request to hide, so the window is still visible afterwards. That
  // shows the close itself was refused.
  EXPECT_EQ(host.hides, 1);
  EXPECT_TRUE(window->isVisible());
  host.quit = true;
  window->close();
  EXPECT_FALSE(window->isVisible());
  // The count stays at 1, so a close while quitting does not ask the host to hide as well.
  EXPECT_EQ(host.hides, 1);
}

}  // namespace
}  // namespace quillet
