#include "spelling/field/speller.h"

#include <QColor>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QTextCharFormat>
#include <QTextDocument>
#include <QTimer>
#include <algorithm>

#include "core/betaStuff.h"
#include "editing/qtKeys.h"
#include "spelling/SpellerStuff.h"
#include "spelling/field/spellerUndoerMenuHandler.h"
#include "spelling/spellerWords.h"

namespace quillet {

namespace {

QTextCharFormat markFormat() {
  const color c = SpellerStuff::gIncorrectColor();
  const QColor mark(c.r, c.g, c.b);
  QTextCharFormat format;
  format.setForeground(mark);
  format.setUnderlineStyle(QTextCharFormat::SingleUnderline);
  format.setUnderlineColor(mark);
  return format;
}

}  // namespace

speller::speller(QWidget* parent, const tickClock& clock)
    : editFieldUndoable(parent),
      clock(clock),
      engine(clock),
      marker(*this),
      correctionStarter(*this) {
  auto handler = std::make_unique<spellerUndoerMenuHandler>(*this);
  menu = handler.get();
  setMenuHandler(std::move(handler));
  connect(this, &QTextEdit::textChanged, this,
          betaStuff::guardedSlot([this] { Event_TextChange(); }));
  connect(document(), &QTextDocument::contentsChange, this, [this] { ++textChanges; });
  connect(this, &QTextEdit::cursorPositionChanged, this,
          betaStuff::guardedSlot([this] { Event_SelChange(); }));
  connect(this, &QTextEdit::selectionChanged, this,
          betaStuff::guardedSlot([this] { Event_SelChange(); }));
}

speller::~speller() {
  disconnect(this, &QTextEdit::textChanged, this, nullptr);
  disconnect(this, &QTextEdit::cursorPositionChanged, this, nullptr);
  disconnect(this, &QTextEdit::selectionChanged, this, nullptr);
  disconnect(document(), &QTextDocument::contentsChange, this, nullptr);
}

void speller::Event_keyDown(const QString& key) {
  if (!autoSpelling) return;
  const bool wordChar = key.size() == 1 && spellerWords::isWordCharacter(key.at(0));
  if (wasWordChar && !wordChar) doSpellCheck = true;
  wasWordChar = wordChar;
}

void speller::keyPressEvent(QKeyEvent* event) {
  // Seen before the window's handler and the field act on the key, so the text change the key
  // makes finds the word end noted.
  const bool commandShift =
      (event->modifiers() & Qt::ControlModifier) && (event->modifiers() & Qt::ShiftModifier);
  // A key that comes while a paste goes in is noted when it is sent again, once it is in.
  if (const QString key = editKeys::fromEvent(*event);
      !key.isEmpty() && !commandShift && !core().waits())
    Event_keyDown(key);
  editFieldUndoable::keyPressEvent(event);
}

void speller::inputMethodEvent(QInputMethodEvent* event) {
  if (!core().waits())
    for (QChar c : event->commitString()) Event_keyDown(QString(c));
  editFieldUndoable::inputMethodEvent(event);
}

bool speller::waitForPaste() {
  // While a long paste goes in, its slices neither read the whole text nor start a pass: what
  // it changed is seen once, when it is all in.
  if (!pasting()) return false;
  if (!changeWaits) {
    changeWaits = true;
    core().deferWhileBusy([this] {
      changeWaits = false;
      Event_TextChange();
      Event_SelChange();
    });
  }
  return true;
}

void speller::Event_TextChange() {
  if (waitForPaste()) return;
  if (textChange) textChange();
  if (!autoSpelling) return;
  // The length without the text: a long paste is not read whole here, the pass reads it.
  const int32_t n = textLength();
  if (std::abs(n - lastLen) > 2) {
    startSpellCorrector(n);  // a paste, a cut, a drop or text set by the program
  } else if (doSpellCheck) {
    startSpellCorrector(spellerWords::wordEnd(text(), selStart()));
    doSpellCheck = false;
  }
  lastLen = n;
  lastTextChange = clock.ticks();
}

void speller::Event_SelChange() {
  if (waitForPaste()) return;
  if (selChange) selChange();
  doSelChange();
}

void speller::doSelChange() {
  if (!autoSpelling) return;
  const int32_t start = selStart();
  const int32_t m = std::min(start, currentPosition);
  if (m < uncorrectedStart) uncorrectedStart = spellerWords::wordStart(text(), m);
  currentPosition = start;
}

void speller::autoSpell(bool on) {
  if (!SpellerStuff::spellerIsLoaded() || on == autoSpelling) return;
  autoSpelling = on;
  if (on) {
    uncorrectedStart = 0;
    return;
  }
  marks.clear();
  waitingMarks.reset();
  showMarks();
}

void speller::recheckFromSelStart() {
  uncorrectedStart = selStart();
  startSpellCorrector(int32_t(text().size()));
}

void speller::forceFullSpellCorrection() {
  uncorrectedStart = 0;
  startSpellCorrector(int32_t(text().size()));
}

void speller::startSpellCorrector(int32_t endPos) {
  if (corrector) return;
  corrector = std::make_unique<SpellerCorrectorThread>(*this);
  corrector->correct(endPos);
}

void speller::passEnded(SpellerCorrections result) {
  // The pass object is still running this call: it is kept until the next one ends.
  finishedPass = std::move(corrector);
  marker.append(std::move(result));
  lastSpellCheck = clock.ticks();
}

void speller::markMisspelledWords(const std::vector<int32_t>& ranges, int32_t offset,
                                  int32_t length) {
  clearMarkStyle(offset, length);
  waitingMarks = waitingRanges{ranges, offset, 0, textChanges};
  markSome();
}

void speller::markSome() {
  if (!waitingMarks) return;
  waitingRanges& w = *waitingMarks;
  if (w.changes != textChanges) {
    // The text changed under the marks still to come: a new pass marks it as it stands.
    waitingMarks.reset();
    startSpellCorrector(selStart());
    return;
  }
  const QTextCharFormat format = markFormat();
  const int32_t size = int32_t(document()->characterCount()) - 1;
  QList<QTextEdit::ExtraSelection> added;
  for (; w.next + 1 < w.ranges.size() && added.size() < kMarksPerTurn; w.next += 2) {
    // The ranges are places in the text; a long line may stand in several blocks.
    const int32_t at = w.offset + w.ranges[w.next];
    const int32_t n = w.ranges[w.next + 1];
    if (at < 0 || n <= 0) continue;
    const int32_t from = documentPosition(at);
    const int32_t to = documentPosition(at + n - 1) + 1;
    if (to > size || from >= to) continue;
    QTextEdit::ExtraSelection mark;
    mark.cursor = QTextCursor(document());
    mark.cursor.setPosition(from);
    mark.cursor.setPosition(to, QTextCursor::KeepAnchor);
    mark.format = format;
    added.append(mark);
  }
  // The ranges come in text order, and their stretch holds no mark: they go in as one run.
  if (!added.isEmpty()) {
    const int32_t first = added.front().cursor.selectionStart();
    const qsizetype at = std::lower_bound(marks.cbegin(), marks.cend(), first,
                                          [](const QTextEdit::ExtraSelection& mark, int32_t place) {
                                            return mark.cursor.selectionStart() < place;
                                          }) -
                         marks.cbegin();
    QList<QTextEdit::ExtraSelection> merged;
    merged.reserve(marks.size() + added.size());
    merged << marks.mid(0, at) << added << marks.mid(at);
    marks = std::move(merged);
  }
  showMarks();
  if (w.next + 1 < w.ranges.size())
    QTimer::singleShot(0, this, betaStuff::guardedSlot([this] { markSome(); }));
  else
    waitingMarks.reset();
}

void speller::clearMarkStyle(int32_t start, int32_t length) {
  const int32_t end = start + length;
  marks.removeIf([this, start, end](const QTextEdit::ExtraSelection& mark) {
    const int32_t from = textPosition(mark.cursor.selectionStart());
    const int32_t to = textPosition(mark.cursor.selectionEnd());
    return from >= to || (from < end && to > start);  // emptied by an edit, or in the stretch
  });
  showMarks();
}

void speller::recolorMarks() {
  const QTextCharFormat format = markFormat();
  for (QTextEdit::ExtraSelection& mark : marks) mark.format = format;
  showMarks();
}

std::vector<std::pair<int32_t, int32_t>> speller::markedRanges() const {
  std::vector<std::pair<int32_t, int32_t>> out;
  for (const QTextEdit::ExtraSelection& mark : marks) {
    const int32_t from = textPosition(mark.cursor.selectionStart());
    const int32_t to = textPosition(mark.cursor.selectionEnd());
    if (from < to) out.emplace_back(from, to - from);
  }
  return out;
}

void speller::showMarks() { setExtraSelections(marks); }

bool speller::fillCorrections(QString& suggestions, bool& misspelled, bool& isUserWord) {
  const QString w = core().target().selText();
  if (w.isEmpty() || w.contains(QLatin1Char(' '))) return false;
  const auto known = engine.corrections.constFind(w);
  suggestions = known != engine.corrections.constEnd() ? *known : engine.spellCheck(w);
  misspelled = !engine.wordVerify(w);
  const spellerUserWords* user = SpellerStuff::gWordUser();
  isUserWord = user && user->contains(w);
  return true;
}

void speller::Event_Close() { correctionStarter.close(); }

void speller::focusInEvent(QFocusEvent* event) {
  editFieldUndoable::focusInEvent(event);
  if (gotFocus) gotFocus();
  if (autoSpelling) correctionStarter.start();
}

void speller::focusOutEvent(QFocusEvent* event) {
  if (autoSpelling) correctionStarter.stop();
  if (lostFocus) lostFocus();
  editFieldUndoable::focusOutEvent(event);
}

}  // namespace quillet
