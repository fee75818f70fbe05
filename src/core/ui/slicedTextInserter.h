#pragma once
// Puts text of any length into a QTextEdit without holding the event loop: the text goes in by
// pieces of at most kPieceLimit characters, a few pieces per turn of the loop, and the links of
// each piece are found and styled as it goes in.
//
// Qt lays a paragraph out whole, and wrapping a long line without break opportunities costs
// about the square of its length: a 1 MiB line would hold the program for minutes, and adding
// to a long paragraph lays it all out again. So a paragraph longer than a piece is cut into
// blocks of its own, after a blank where it has one; each block after a cut is marked as
// continuing the paragraph before it, and plainText() joins such blocks again, so copies and
// saves give the text as it came.
//
// A peer's text must not reorder what the field shows: a directional control (an embedding,
// override or isolate, or a mark that sets a direction) is shown as a visible mark without a
// direction of its own, so what follows it reads in the order it was written. plainText() gives
// the control back. Event-loop thread only.
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QString>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTimer>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "core/TextAttributes.h"
#include "core/textSource.h"

class QTextDocument;
class QTextEdit;

namespace quillet {

class slicedTextInserter : public QObject {
  Q_OBJECT
 public:
  // One stretch of text in one character format. Line breaks are "\n"; with a link style its
  // links are styled and reported.
  struct run {
    QString text;
    QTextCharFormat format;
    std::shared_ptr<const TextAttributes> linkStyle;
    // Kept until this text is wholly in, or forgotten (holdWhileShowing).
    std::shared_ptr<const void> held{};
    // A text that comes a piece at a time (a conversation kept in a file, of any length) rather
    // than `text`: it is read only once the run is in front, by takeStart, which takes pieces of
    // it elsewhere and finally reads the rest into `text` and lets go of it. Without takeStart it
    // is read whole into `text` when it comes to the front.
    std::shared_ptr<textSource> source{};
  };

  // While one lives, each text appended to any inserter keeps `token` until it is wholly in (or
  // forgotten), so that whoever shows something learns, when the last copy of its token goes,
  // that what it showed is in, whichever views took it. One at a time; they nest.
  class holdWhileShowing {
   public:
    explicit holdWhileShowing(std::shared_ptr<const void> token);
    ~holdWhileShowing();
    holdWhileShowing(const holdWhileShowing&) = delete;
    holdWhileShowing& operator=(const holdWhileShowing&) = delete;

   private:
    std::shared_ptr<const void> previous;
  };

  // Longest piece put in at once, and the longest cut of a line that has no blank to cut at.
  static constexpr qsizetype kPieceLimit = 2048;
  static constexpr qsizetype kUnbrokenPiece = 1024;
  // A slice goes on while it has put in fewer characters than this and, past kPieceLimit
  // characters or kPiecesAtOnce pieces, run less than kSliceMs.
  static constexpr qsizetype kSliceChars = 16 * 1024;
  static constexpr int kPiecesAtOnce = 8;
  static constexpr int kSliceMs = 10;
  // The clock a slice is timed on, in milliseconds from any fixed point: the monotonic clock. A
  // test stops it to see each slice as large as the fastest machine makes it.
  static qint64 monotonicMilliseconds();
  static inline qint64 (*sliceClock)() = &monotonicMilliseconds;
  // In a view that shows what arrives (letReadsGoFirst), while connections have received bytes
  // waiting to be read (readsWaiting) the slices after the first wait for them, but at most this
  // long at a time, so that a steady stream of messages cannot hold a text back from view.
  static constexpr int kYieldMs = 250;
  static constexpr int kYieldLookMs = 2;  // how often a waiting slice looks again

  explicit slicedTextInserter(QTextEdit& field);

  // Appends `runs` at the end of the field, after whatever still waits. When nothing waited, a
  // first slice goes in at once (so a short text is in before this returns); the rest follows
  // on later turns of the event loop.
  void append(QList<run> runs);
  // True while text waits to go in.
  bool pending() const { return !waiting.empty(); }
  // What still waits, as plainText() would give it once in. Reads a streamed text whole: for
  // small uses; pendingReader() for the rest.
  QString pendingText() const;
  // The same a piece at a time: what is appended, put in or forgotten afterwards changes nothing
  // of what it gives. Its size counts each CR LF as two characters (it may give fewer).
  std::unique_ptr<textSource> pendingReader() const;
  // Puts `runs` in the place of all that waits (whoever took that text keeps it elsewhere);
  // whenDone's callers are told once nothing waits any more, at once when `runs` is empty.
  void replaceWaiting(QList<run> runs);
  // Forgets what waits (the field is being emptied), and what whenDone was asked.
  void cancel();
  // Runs `then` once all that waits is in: at once when nothing waits.
  void whenDone(std::function<void()> then);
  // Puts in one slice; true while more waits.
  bool step();

  // Called with the pairs (start, start + length + 1) of the links styled in a piece.
  std::function<void(const QList<int32_t>& positions)> linksFound;
  // Whether the later slices let received bytes at hand be read first (kYieldMs): for the views
  // that show arriving messages, whose senders wait for their answers. Fields a person types or
  // pastes into, or reads the archive or the log in, never wait.
  bool letReadsGoFirst = false;
  // Called after each slice, and once more when all is in.
  std::function<void()> afterSlice;
  // Offered the text in front from `from` on before each piece of it goes in; returns where the
  // field's part goes on (`from`: nothing taken), having taken what lies before it elsewhere (the
  // field never gets it). What it takes counts as put in, so a slice takes at most one stretch.
  // A view that shows only the end of a long text takes the start out of view this way.
  // For a streamed run, `from` counts the characters read from its source: it returns `from` plus
  // those it read and took now, or, having read the rest into front.text and let go of the
  // source, anything (that text then goes in from its start).
  std::function<qsizetype(run& front, qsizetype from)> takeStart;

  // The text between document positions `from` and `to` (-1: the end), one "\n" per paragraph
  // break and none where a long paragraph was cut, with the directional controls shown as marks
  // given back.
  static QString plainText(const QTextDocument& doc, int from = 0, int to = -1);
  // What a directional control is shown as: visible, and without a direction of its own.
  static constexpr char16_t controlMark = 0xfffd;
  // `text` with its directional controls shown as the field shows them, for a copy that is only
  // looked at (a printed page); nothing gives them back.
  static QString withControlsShown(QString text);
  // `text` as plainText() gives it back once it is in: one "\n" for each break.
  static QString asPlainText(QString text);
  // Where the piece of `text` that begins at `from` ends, and whether it ends at a cut of a
  // paragraph rather than after a line break or at the end of the text.
  static qsizetype pieceEnd(const QString& text, qsizetype from, bool& cut);
  // The format of the block after a cut whose piece ends in `last`: a cut after a blank puts the
  // break in the blank's place, a cut without one adds a break that no character of the text
  // stands for. plainText() joins the two blocks again.
  static QTextBlockFormat continuingBlock(QChar last);
  // Whether the break that begins `block` was added where a long line was cut without a blank.
  static bool addedBreakBefore(const QTextBlock& block);

  // Places in texts appended one after another, counted as the field holds them (each CR LF one
  // break), against places in the field, which has one character more for each break it adds
  // where it cuts a long line that has no blank to cut at. Whoever searches the texts themselves
  // marks what it found in the field through this.
  class placeMap {
   public:
    // Adds the cuts of `text`, appended after the texts added before.
    void add(const QString& text);
    // The field's place of the character at `at` of the texts.
    int fieldPosition(int at) const;
    // The field's place of the end of a stretch of the texts that ends at `at`: before the break
    // the field added there, if any.
    int fieldEnd(int at) const;
    // The place in the texts of the field's place `position`; the place on an added break is
    // the place of the character after it.
    int textPosition(int position) const;

   private:
    std::vector<int> cuts;  // places in the texts before which the field adds a break, ascending
    int length = 0;         // of the texts added, as the field holds them
  };

 private:
  void insertPiece(const run& r, qsizetype from, qsizetype to, bool cut);

  QTextEdit& field;
  std::deque<run> waiting;
  std::vector<std::function<void()>> done;
  // Characters of waiting.front() already in (of a streamed one, read from its source).
  qsizetype doneInFront = 0;
  QTimer timer;
  QElapsedTimer yielding;  // since when the next slice waits for reads; invalid while none wait
};

}  // namespace quillet
