#pragma once
// The read-only view of a conversation: entries appended at the end, each a bold header, its
// text and a bracketed note, with the links of each entry styled as it is appended. Peer text is
// inserted as plain text, never read as rich text. A click on a link (a press and a release less
// than 3 pixels apart) opens it through the link helper (stringUtilities::stringUtilitiesShowURL);
// the pointer is a pointing hand over links. Keys other than Tab and the command keys do nothing.
//
// An append costs the same whatever the length of the transcript: nothing before the new entry is
// searched or restyled. A long entry goes in by slices on later turns of the event loop
// (slicedTextInserter), after the entries before it; the text it keeps (plainText, copies) is
// whole from the start.
//
// Qt's document layout stops laying out by parts once a document grows millions of pixels tall:
// past that every change lays out the whole document again, and a transcript of a few long
// messages held the program for minutes. So the view shows at most viewLimit characters and
// viewBlockLimit lines: when a slice takes it past either, what it shows moves out of view (in
// one step, a cost of the bound's size) and the view goes on empty. What left the view is still
// the transcript's: plainText, and so Save As, Print and the archive, give it first. Beyond
// outOfViewLimit characters it is kept in a file (keepOutOfViewIn, textSpill), so that text
// arriving without end keeps the program's memory flat. Of a text longer than the view shows,
// only its last kLongTextEnd characters go into the view: the start would leave the view as it
// went in, so it goes out of view straight away, kTakenAtOnce characters a turn, and a long text
// is in within moments rather than after thousands of slices (the entries behind it wait for
// it). A text that comes a piece at a time goes the same way, read a stretch a turn, so that
// memory holds at most a stretch of it besides the bound of text out of view. Such a text read
// through to its end keeps its reader (and with it whatever file the reader keeps on the disk)
// until the file of text out of view holds all of it, the view is emptied, or all is kept in the
// file: a crash meanwhile loses none of it.
// Event-loop thread only.
#include <QColor>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "core/TextAttributes.h"
#include "core/color.h"
#include "core/textSource.h"
#include "core/ui/slicedTextInserter.h"
#include "editing/editFieldUndoable.h"
#include "mainwindow/transcriptLinks.h"
#include "messages/textSpill.h"

namespace quillet {

class transcriptView : public editFieldUndoable {
  Q_OBJECT
 public:
  explicit transcriptView(QWidget* parent = nullptr);

  // One entry, appended at the end: `header` in bold (none when empty), then the text and a line
  // break when the text is not empty, then "[note]" and a line break in `noteColor` when the note
  // is not empty, then one more line break. `senderColor`, when given, colours the header and the
  // text; otherwise the colour in which the transcript ends carries on. The links of the entry
  // take `linkStyle`. Leaves the caret at the end, in view, as the entry goes in.
  void appendEntry(const QString& header, const QString& text, const QString& note,
                   std::optional<color> senderColor, const TextAttributes& linkStyle,
                   color noteColor);
  // The same with a text that comes from `text` a piece at a time (an alert window's
  // conversation, kept in a file), never made whole in memory: a text longer than the view goes
  // out of view as it is read, only its end shows. Entries appended after it wait for it.
  void appendEntry(const QString& header, std::unique_ptr<textSource> text, const QString& note,
                   std::optional<color> senderColor, const TextAttributes& linkStyle,
                   color noteColor);
  // plainText as it is now, to be read a piece at a time: what is appended, cleared or moved out
  // of view afterwards changes nothing of what it gives. Nothing of it is made whole: the text out
  // of view is read from its file, what waits to go in from where it waits. Its size counts each
  // CR LF still waiting as two characters.
  std::unique_ptr<textSource> textReader() const;
  // Puts all the text (what is in memory and what still goes in too) in the file of text out of
  // view, and leaves that file where it is when the view goes, for a later run; false, with
  // `failure` saying why, when not all of it could be written (the file then holds what could
  // be). All of it is then out of view: the view shows only what comes after. Reads a text that
  // still comes a piece at a time through to its end before it returns.
  bool keepAllInFile(QString* failure = nullptr);
  // Where the text out of view beyond outOfViewLimit goes: a file of the program's own that
  // nothing else writes, made when first needed and removed when the view goes or is emptied.
  // Without one, all of it stays in memory. Called before anything is appended.
  void keepOutOfViewIn(const QString& file);
  // Empties the view, the file included, and forgets its links.
  void clearTranscript();
  bool isEmpty() const;
  // The text with one LF per line break, what still goes in included. It reads the file of the
  // text out of view whole: for saving, printing and archiving. When that file cannot be read
  // back whole, `failure` (if given) says why and the text lacks a part.
  QString plainText(QString* failure = nullptr) const;
  // True while an entry is still going in.
  bool showing() const;
  // How many characters of plainText have left the view.
  qsizetype outOfViewSize() const { return outOfView->size(); }
  // How many of those are held in memory.
  qsizetype outOfViewInMemory() const { return outOfView->inMemory(); }

  // The most the view shows, in characters and in lines (blocks).
  static constexpr int kViewLimit = 512 * 1024;
  static constexpr int kViewBlockLimit = 12'000;
  int viewLimit = kViewLimit;
  int viewBlockLimit = kViewBlockLimit;
  // What the view shows of a text longer than viewLimit: its end.
  static constexpr int kLongTextEnd = 16 * 1024;
  // The most of a long text's start that goes out of view in one turn of the event loop.
  static constexpr qsizetype kTakenAtOnce = 1024 * 1024;
  // The most characters out of view held in memory, with a file to keep the rest in.
  qsizetype outOfViewLimit = textSpill::kMemoryLimit;
  // The selection as plainText gives it: a long line shown in several blocks copies as one.
  QMimeData* createMimeDataFromSelection() const override;

  const transcriptLinks& links() const { return myLinks; }
  // The 0-based position of the character under `point` (viewport coordinates) by the text
  // layout; -1 when the point is over no character (a margin, past a line's end).
  int32_t characterAt(QPoint point) const;

  // Called when the view takes the keyboard focus (activity for the idle lock).
  std::function<void()> gotFocus;

  // Makes the link helper open links with the desktop's browser or mail program.
  static void installLinkOpener();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  bool linkMouseDown(int x, int y);
  // Past a limit, moves what the view shows out of view.
  void keepWithinLimits();
  // Moves what the view shows out of view, in one step.
  void moveOutOfView();
  // Lets go of the texts read through whose end the file of text out of view now holds.
  void releaseWhatTheFileHolds();
  // The inserter's takeStart: the start of a text longer than the view goes out of view.
  qsizetype takeLongStart(slicedTextInserter::run& front, qsizetype from);
  // The same for a text that comes a piece at a time: `from` characters of it were read.
  qsizetype takeStreamedStart(slicedTextInserter::run& front, qsizetype from);

  slicedTextInserter* inserter;  // a child of this view
  transcriptLinks myLinks;
  std::optional<QColor> currentColor;  // none: the view's own text colour
  // The start of plainText, no longer shown: one piece for each time the view was emptied, kept
  // apart so that emptying it costs the view's text, not all the transcript before it.
  std::unique_ptr<textSpill> outOfView = std::make_unique<textSpill>();
  // Texts that came a piece at a time, read through to their end, each with a place in the text
  // out of view at or after which its end lies: kept until the file holds that much.
  std::vector<std::pair<qsizetype, std::shared_ptr<textSource>>> readThrough;
};

}  // namespace quillet
