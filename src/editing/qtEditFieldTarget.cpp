#include "editing/qtEditFieldTarget.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <algorithm>
#include <utility>

#include "core/betaStuff.h"
#include "core/ui/slicedTextInserter.h"

namespace quillet {

namespace {

// The characters QTextCursor::insertText would turn into a block break.
bool isBreak(QChar c) {
  return c == u'\n' || c == u'\r' || c == QChar::ParagraphSeparator || c == QChar(0xfdd0) ||
         c == QChar(0xfdd1);
}

}  // namespace

qtEditFieldTarget::qtEditFieldTarget(QTextEdit& edit) : edit(edit) {
  sliceTimer.setSingleShot(true);
  sliceTimer.setInterval(0);
  QObject::connect(&sliceTimer, &QTimer::timeout, &edit, betaStuff::guardedSlot([this] {
    insertSlice();
    if (pending) sliceTimer.start();
  }));
  // Any change may add or remove a cut (a text put in, a selection deleted across one, the
  // control's own setPlainText): they are read again on the next question.
  watchingChanges = QObject::connect(edit.document(), &QTextDocument::contentsChange, &edit,
                                     [this] { cutsStale = true; });
}

// The control and its document outlive this object.
qtEditFieldTarget::~qtEditFieldTarget() { QObject::disconnect(watchingChanges); }

const std::vector<int>& qtEditFieldTarget::cuts() const {
  if (!cutsStale) return cutPlaces;
  cutPlaces.clear();
  const QTextDocument& doc = *edit.document();
  int added = 0;
  for (QTextBlock block = doc.begin().next(); block.isValid(); block = block.next()) {
    if (!slicedTextInserter::addedBreakBefore(block)) continue;
    cutPlaces.push_back(block.position() - 1 - added);
    ++added;
  }
  cutsStale = false;
  return cutPlaces;
}

int qtEditFieldTarget::documentPosition(int at) const {
  if (masked) return at;
  const auto& c = cuts();
  return at + int(std::upper_bound(c.begin(), c.end(), at) - c.begin());
}

int qtEditFieldTarget::documentEnd(int at) const {
  if (masked) return at;
  const auto& c = cuts();
  return at + int(std::lower_bound(c.begin(), c.end(), at) - c.begin());
}

int qtEditFieldTarget::textPosition(int position) const {
  if (masked) return position;
  // The k-th added break stands at cuts[k] + k in the document: those before `position` count.
  const auto& c = cuts();
  size_t before = 0;
  size_t after = c.size();
  while (before < after) {
    const size_t middle = (before + after) / 2;
    if (c[middle] + int(middle) < position)
      before = middle + 1;
    else
      after = middle;
  }
  return position - int(before);
}

int qtEditFieldTarget::length() const {
  if (masked) return int(secret.size());
  return edit.document()->characterCount() - 1 - int(cuts().size());
}

int qtEditFieldTarget::selStart() const { return textPosition(edit.textCursor().selectionStart()); }

void qtEditFieldTarget::setSelStart(int start) {
  QTextCursor c = edit.textCursor();
  c.setPosition(documentPosition(qBound(0, start, length())));
  edit.setTextCursor(c);
}

int qtEditFieldTarget::selLength() const {
  const QTextCursor c = edit.textCursor();
  return textPosition(c.selectionEnd()) - textPosition(c.selectionStart());
}

void qtEditFieldTarget::setSelLength(int length) {
  QTextCursor c = edit.textCursor();
  const int start = c.selectionStart();
  const int from = textPosition(start);
  const int to = qBound(from, from + length, this->length());
  c.setPosition(start);
  c.setPosition(std::max(start, documentEnd(to)), QTextCursor::KeepAnchor);
  edit.setTextCursor(c);
}

QString qtEditFieldTarget::selText() const {
  if (masked) return secret.mid(selStart(), selLength());
  // A long line shown in several blocks gives its text as one line.
  const QTextCursor c = edit.textCursor();
  return slicedTextInserter::plainText(*edit.document(), c.selectionStart(), c.selectionEnd())
      .replace('\n', '\r');
}

QString qtEditFieldTarget::text() const {
  if (masked) return secret;
  // The document separates lines by paragraph separators; the field's text uses CR.
  return plainText().replace('\n', '\r');
}

QString qtEditFieldTarget::plainText() const {
  if (masked) return edit.document()->toPlainText();
  return slicedTextInserter::plainText(*edit.document());
}

void qtEditFieldTarget::refresh() { edit.viewport()->update(); }

void qtEditFieldTarget::setSelText(const QString& s) {
  finish();  // never in the middle of a text still going in
  QTextCursor c = edit.textCursor();
  if (masked) {
    secret.replace(selStart(), selLength(), s);
    c.insertText(QString(s.size(), QChar(0x2022)));
    edit.setTextCursor(c);
    return;
  }
  if (s.size() <= kSliceChars) {
    c.beginEditBlock();
    c.removeSelectedText();
    insertPieces(c, s, 0, s.size());
    c.endEditBlock();
    edit.setTextCursor(c);
    return;
  }
  // The selection goes with the first slice, in one change.
  c.beginEditBlock();
  c.removeSelectedText();
  c.endEditBlock();
  pending = waitingText{s, 0, c};
  insertSlice();
  if (pending) sliceTimer.start();
}

void qtEditFieldTarget::insertSlice() {
  if (!pending) return;
  waitingText& w = *pending;
  const qsizetype to = std::min(w.text.size(), w.done + kSliceChars);
  // Whole pieces, so that a slice ends where a piece ends and a cut stays where the whole text
  // would put it.
  qsizetype end = w.done;
  while (end < to) {
    bool cut = false;
    end = slicedTextInserter::pieceEnd(w.text, end, cut);
  }
  inSlice = true;
  w.at.beginEditBlock();
  insertPieces(w.at, w.text, w.done, end);
  w.at.endEditBlock();  // Qt lays out what this slice put in, once
  inSlice = false;
  w.done = end;
  if (w.done >= w.text.size()) slicesDone();
}

void qtEditFieldTarget::slicesDone() {
  // The caret ends right after the new text, as after any insertion.
  const QTextCursor at = pending->at;
  pending.reset();
  sliceTimer.stop();
  QTextCursor caret = edit.textCursor();
  caret.setPosition(at.position());
  edit.setTextCursor(caret);
  for (auto& then : std::exchange(idleWaiters, {})) then();
}

void qtEditFieldTarget::finish() {
  while (pending) insertSlice();
}

void qtEditFieldTarget::whenIdle(std::function<void()> then) {
  if (!pending)
    then();
  else
    idleWaiters.push_back(std::move(then));
}

void qtEditFieldTarget::insertPieces(QTextCursor& cursor, const QString& text, qsizetype from,
                                     qsizetype to) {
  while (from < to) {
    bool cut = false;
    const qsizetype end = std::min(to, slicedTextInserter::pieceEnd(text, from, cut));
    // A cut after a blank puts the break in the blank's place.
    const qsizetype shown = cut && text[end - 1].isSpace() ? end - 1 : end;
    qsizetype lineStart = from;
    for (qsizetype i = from; i <= shown; ++i) {
      if (i < shown && !isBreak(text[i])) continue;
      if (i > lineStart) cursor.insertText(text.mid(lineStart, i - lineStart));
      if (i < shown) {
        // A CR LF is one break, as QTextCursor::insertText makes of it.
        if (text[i] == u'\r' && i + 1 < shown && text[i + 1] == u'\n') ++i;
        // A plain block: a break typed into a cut line must not take its mark of continuing.
        cursor.insertBlock(QTextBlockFormat());
      }
      lineStart = i + 1;
    }
    if (cut) cursor.insertBlock(slicedTextInserter::continuingBlock(text[end - 1]));
    from = end;
  }
}

}  // namespace quillet
