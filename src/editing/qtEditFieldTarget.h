#pragma once
// The undoable field's text control as its core sees it: a QTextEdit, whose document may hold a
// long line cut into several blocks.
//
// Qt lays a paragraph out whole, and wrapping a long line without break opportunities costs about
// the square of its length: a pasted line of a few million characters would hold the program for
// many minutes, and each key typed into it would lay it all out again. So text put in here is cut
// as slicedTextInserter cuts what it shows: a line longer than a piece goes into blocks of its
// own, marked as continuing the line; a cut after a blank takes the blank's place, a cut without
// one adds a break that no character of the text stands for. Places and texts given to the core
// are those of the text (the added breaks left out), so the core, its undo steps and Copy never
// see the cuts.
//
// A long text (more than a slice) goes in a slice per turn of the event loop, the first at once:
// the field is busy until it is all in, and its core holds every other change until then, so
// nothing is put in the middle of it. A slice changes only what it puts in.
//
// A masked field keeps its text here and shows one bullet per character, so places in the
// document and in the text agree. Event-loop thread only.
#include <QTextCursor>
#include <QTimer>
#include <functional>
#include <optional>
#include <vector>

#include "editing/editFieldTarget.h"

class QTextEdit;

namespace quillet {

class qtEditFieldTarget : public editFieldTarget {
 public:
  explicit qtEditFieldTarget(QTextEdit& edit);
  ~qtEditFieldTarget() override;
  qtEditFieldTarget(const qtEditFieldTarget&) = delete;
  qtEditFieldTarget& operator=(const qtEditFieldTarget&) = delete;

  int selStart() const override;
  void setSelStart(int start) override;
  int selLength() const override;
  void setSelLength(int length) override;
  QString selText() const override;
  void setSelText(const QString& s) override;
  QString text() const override;
  void refresh() override;
  bool busy() const override { return pending.has_value(); }
  void whenIdle(std::function<void()> then) override;

  // Puts in at once whatever of a long text still waits.
  void finish();
  // True while a later slice goes in: its change belongs to the step that gave the text.
  bool insertingSlice() const { return inSlice; }
  // The place in the document of the text's place `at` (after a break added there, if any), and
  // the text's place of the document's place `position` (on an added break: the character after
  // it).
  int documentPosition(int at) const;
  int textPosition(int position) const;
  // The whole text as QTextEdit::toPlainText would give it ("\n" between lines), cut lines
  // joined again.
  QString plainText() const;
  // The length of the text, without reading it.
  int length() const override;

  // Longest text put in at once: a longer one goes in by slices of about this many characters.
  static constexpr int kSliceChars = 16 * 1024;

  bool masked = false;
  QString secret;

 private:
  // The document's place of the end of a stretch of the text that ends at `at`: before a break
  // added there, if any.
  int documentEnd(int at) const;
  // Places in the text before which the document holds an added break, ascending; read again
  // from the document after each of its changes.
  const std::vector<int>& cuts() const;
  // Puts in the next slice of the waiting text.
  void insertSlice();
  // Puts text[from, to) in at `cursor`, its line breaks as plain blocks and its long lines cut.
  static void insertPieces(QTextCursor& cursor, const QString& text, qsizetype from, qsizetype to);
  void slicesDone();

  QTextEdit& edit;
  QMetaObject::Connection watchingChanges;
  mutable std::vector<int> cutPlaces;
  mutable bool cutsStale = true;
  struct waitingText {
    QString text;
    qsizetype done = 0;
    QTextCursor at;
  };
  std::optional<waitingText> pending;
  std::vector<std::function<void()>> idleWaiters;
  QTimer sliceTimer;
  bool inSlice = false;
};

}  // namespace quillet
