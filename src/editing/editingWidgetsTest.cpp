// The widgets route typing, paste, drops and input methods through their cores.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QDialog>
#include <QDrag>
#include <QInputMethodEvent>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "core/testApplication.h"
#include "core/ui/uiTestApp.h"
#include "editing/dateTimeThing.h"
#include "editing/editFieldKeyChecker.h"
#include "editing/editFieldUndoable.h"
#include "editing/editFieldUndoableKeyChecker.h"
#include "editing/typeAhead.h"

namespace quillet {
namespace {

// Plays a whole drop as Qt delivers it: enter, move, then drop, all offering a copy only.
// `sendEvent` returns after the event is handled, so the mime data can live on the stack. The
// point is in the target's own coordinates, which is why callers pass a field's viewport.
void drop(QWidget* target, const QString& text, QPoint at) {
  QMimeData data;
  data.setText(text);
  QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(target, &enter);
  QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(target, &move);
  QDropEvent event(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(target, &event);
}

// The history ends up with three steps: "ab" typed, "CDef" (the paste with the typed e and the
// composed f), and the dropped "XY". Each undo takes one of them back, so the third leaves the
// field empty with something to redo.
TEST(editFieldUndoable, TypingPasteDropAndInputMethodsAreRecordedAlike) {
  uiTestApp();
  editFieldUndoable field;
  field.resize(300, 40);
  QTest::keyClicks(&field, "ab");
  QGuiApplication::clipboard()->setText("CD");
  field.menuHandler("EditPaste");
  QTest::keyClicks(&field, "e");  // extends the paste's step
  QInputMethodEvent composed;
  composed.setCommitString("f");
  QCoreApplication::sendEvent(&field, &composed);  // extends it too: the same path as typing
  EXPECT_EQ(field.text(), "abCDef");
  // The point lies at the left edge of the line, so the text goes in before the first character.
  drop(field.viewport(), "XY", QPoint(1, 5));
  EXPECT_EQ(field.text(), "XYabCDef");
  field.core().editUndo();
  EXPECT_EQ(field.text(), "abCDef");
  field.core().editUndo();
  EXPECT_EQ(field.text(), "ab") << field.text().toStdString();
  field.menuHandler("EditUndo");
  EXPECT_EQ(field.text(), "");
  EXPECT_TRUE(field.core().canRedo());
}

TEST(editFieldUndoable, ChangesPastTheHistoryClearIt) {
  uiTestApp();
  editFieldUndoable field;
  QTest::keyClicks(&field, "abc");
  // This setter goes round the core, so the steps recorded for "abc" no longer fit the text and
  // must not be undoable.
  field.setPlainText("other");
  EXPECT_FALSE(field.core().canUndo());
  field.setText("set");  // the field's own setter is one undoable step
  field.core().editUndo();
  EXPECT_EQ(field.text(), "other");
}

// A drag that moved the text out would delete it past the history: a drag offers a copy only.
TEST(editFieldUndoable, DragsOutOfTheFieldCopy) {
  uiTestApp();
  editFieldUndoable field;
  field.resize(300, 40);
  field.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&field, kOutcomeWaitMs));
  field.setText("one two");
  field.core().doSelectAll();
  QWidget* view = field.viewport();
  // The caret stands at the end of the selected text; 20 pixels to its left is meant to hit the
  // selection, because a press there can begin a drag while a press elsewhere would start a new
  // selection.
  const QPoint inside = field.cursorRect(field.textCursor()).center() - QPoint(20, 0);
  // What the drag offers is read while it runs where the platform drags for real (and ended
  // there), or once it has returned where the platform has no drag.
  Qt::DropActions offered;
  auto readOffer = [&] {
    for (const QDrag* drag : field.findChildren<QDrag*>()) offered = drag->supportedActions();
  };
  // A real drag runs an event loop of its own inside the `sendEvent` below. The timer is started
  // beforehand so that it fires in that loop, reads the offer and cancels the drag; otherwise the
  // call would wait for a drop that never comes.
  QTimer duringDrag;
  duringDrag.setSingleShot(true);
  QObject::connect(&duringDrag, &QTimer::timeout, [&] {
    readOffer();
    QDrag::cancel();
  });
  duringDrag.start(0);
  QTest::mousePress(view, Qt::LeftButton, {}, inside);
  // Sixty pixels down is far enough from the press to count as a drag and not as a shaky click.
  QMouseEvent move(QEvent::MouseMove, inside + QPoint(0, 60), view->mapToGlobal(inside),
                   Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(view, &move);
  // Still empty when the timer has not seen a drag, so the drag object is looked for once more
  // after the move.
  if (!offered) readOffer();
  EXPECT_EQ(offered, Qt::CopyAction);
  QTest::mouseRelease(view, Qt::LeftButton, {}, inside);
  EXPECT_EQ(field.text(), "one two");
  EXPECT_TRUE(field.core().canUndo());
}

// Read-only refuses typing and drops alike. A masked field keeps two texts: `text()` gives the
// real one, while the document holds one bullet for each character, six for "secret".
TEST(editFieldUndoable, ReadOnlyAndMasked) {
  uiTestApp();
  editFieldUndoable field;
  field.setText("fixed");
  field.setReadOnlyField(true);
  QTest::keyClicks(&field, "x");
  drop(field.viewport(), "Y", QPoint(1, 5));
  EXPECT_EQ(field.text(), "fixed");

  editFieldUndoable password;
  password.setMasked(true);
  QTest::keyClicks(&password, "secret");
  EXPECT_EQ(password.text(), "secret");
  EXPECT_EQ(password.toPlainText(), QString(6, QChar(0x2022)));
  // A known text goes onto the clipboard first, so that what earlier tests left there cannot
  // decide the result. Copy and cut are then tried through the menu and copy through the widget's
  // own method; cut must not delete the text either.
  QGuiApplication::clipboard()->setText("before");
  password.selectAll();
  password.menuHandler("EditCopy");
  password.menuHandler("EditCut");
  password.copy();
  EXPECT_NE(QGuiApplication::clipboard()->text(), "secret");
  EXPECT_EQ(password.text(), "secret");
  password.show();
  password.hide();  // its dialog closes
  // Hiding the field must drop its history, or undo could bring back pieces of the password later.
  EXPECT_FALSE(password.core().canUndo());
}

// A single bad character refuses a whole drop or paste: "x3" and "4b" leave nothing behind, not
// even their digits, while typing is tested key by key, so "1a2" gives "12".
TEST(keyCheckingFields, RefuseTypedPastedAndDroppedText) {
  uiTestApp();
  editFieldUndoableKeyChecker undoable;
  undoable.init(false, "0123456789");
  QTest::keyClicks(&undoable, "1a2");
  drop(undoable.viewport(), "x3", QPoint(1, 5));
  QGuiApplication::clipboard()->setText("4b");
  undoable.menuHandler("EditPaste");
  EXPECT_EQ(undoable.text(), "12");

  editFieldKeyChecker plain;
  plain.init(true, ";|");
  QTest::keyClicks(&plain, "a;b|c");
  QGuiApplication::clipboard()->setText("d;e");
  QTest::keyClick(&plain, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(plain.text(), "abc");
  QGuiApplication::clipboard()->setText("de");
  QTest::keyClick(&plain, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(plain.text(), "abcde");
  // Committed input method text arrives as an event of its own and not as a key press, so it needs
  // its own check.
  QInputMethodEvent composed;
  composed.setCommitString(";");
  QCoreApplication::sendEvent(&plain, &composed);
  EXPECT_EQ(plain.text(), "abcde");
}

// Return, Enter and Escape pass through a field of digits to its dialog's default and cancel
// buttons instead of being refused with a beep.
TEST(keyCheckingFields, LeaveReturnAndEscapeToTheDialog) {
  // Runs six dialogs, three keys with each of the two kinds of field.
  uiTestApp();
  for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
    for (const bool undoable : {true, false}) {
      QDialog dialog;
      auto* ok = new QPushButton("OK", &dialog);
      ok->setDefault(true);
      QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
      QWidget* field = nullptr;
      if (undoable) {
        auto* f = new editFieldUndoableKeyChecker(&dialog);
        // Needed for this field: in multi-line mode Return is tested against the digits and
        // refused.
        f->setMultiLine(false);
        f->init(false, "0123456789");
        field = f;
      } else {
        auto* f = new editFieldKeyChecker(&dialog);
        f->init(false, "0123456789");
        field = f;
      }
      dialog.show();
      field->setFocus();
      // Neither Accepted nor Rejected is -1, so a key that the field swallows fails the comparison
      // below.
      int result = -1;
      QObject::connect(&dialog, &QDialog::finished, [&](int r) { result = r; });
      QTest::keyClick(field, key);
      EXPECT_EQ(result, key == Qt::Key_Escape ? QDialog::Rejected : QDialog::Accepted)
          << key << " " << undoable;
    }
  }
}

// Field 1 is the minutes. Typing 3 after "05" keeps the 5 and moves it left, giving "53"; undo
// returns to "05", Backspace changes nothing, and one step up gives "06".
TEST(dateTimeThing, KeysAndArrowsReachTheCore) {
  uiTestApp();
  timeThing field;
  int changes = 0;
  QObject::connect(&field, &dateTimeThing::valueChanged, [&] { ++changes; });
  field.open();
  field.time().fillWithSpecifiedInfo(QTime(9, 5));
  field.core().highlightField(1);
  QTest::keyClick(&field, Qt::Key_3);
  EXPECT_EQ(field.QLineEdit::text(), "09:53 AM");
  EXPECT_EQ(field.selectedText(), "53");
  field.menuHandler("EditUndo");
  EXPECT_EQ(field.QLineEdit::text(), "09:05 AM");
  QTest::keyClick(&field, Qt::Key_Backspace);
  EXPECT_EQ(field.QLineEdit::text(), "09:05 AM");
  dateTimeArrows arrows;
  arrows.attachTo(field);
  arrows.up();
  EXPECT_EQ(field.QLineEdit::text(), "09:06 AM");
  EXPECT_GT(changes, 0);
}

TEST(typeAhead, PaintsTheGuessOnlyAfterTypedText) {
  uiTestApp();
  typeAhead shown;
  shown.resize(120, 20);
  // Counts the pixels darker than lightness 200 from column `fromX` to the right edge, a measure
  // of drawn text that needs no reference image.
  auto inkIn = [&](int fromX) {
    const QImage image = shown.grab().toImage();
    int ink = 0;
    for (int x = fromX; x < image.width(); ++x) {
      for (int y = 0; y < image.height(); ++y) ink += image.pixelColor(x, y).lightness() < 200;
    }
    return ink;
  };
  shown.guessText = "rest";
  EXPECT_EQ(inkIn(0), 0);
  shown.knownText = "Jo";
  // Starting at column 30 is meant to skip the two known letters, so that the ink found is the
  // guess.
  EXPECT_GT(inkIn(30), 0);
  shown.clear();
  EXPECT_EQ(inkIn(0), 0);
}

// The main window's strip is 11 pixels high, less than this platform's 10-point text: the text
// shrinks to fit rather than lose its descenders and the tops of its capitals.
TEST(typeAhead, TextFitsAStripLowerThanItsFont) {
  uiTestApp();
  const QFont base = typeAhead().font();
  for (int height : {11, 14, 40}) {
    SCOPED_TRACE(height);
    const QFont font = typeAhead::fontFor(base, height);
    EXPECT_LE(QFontMetrics(font).height(), height);
    // The font may fall at most two pixels short of the room it has, so shrinking further than
    // needed fails too.
    EXPECT_GE(QFontMetrics(font).height(), std::min(height, QFontMetrics(base).height()) - 2);
  }
  // A strip with room to spare must leave the size alone and not enlarge it.
  EXPECT_EQ(typeAhead::fontFor(base, 40).pointSize(), 10);
}

}  // namespace
}  // namespace quillet
