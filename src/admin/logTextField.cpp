/*
 * Keeps a text document in step with a sorted list of the directional controls it shows as marks.
 * put swaps such a control for the mark and notes its place and character, removed drops or shifts
 * entries when text goes, and givenBack restores the controls for text() and for a copy. The list
 * is updated before the document, so a slot run by the document's change signal finds the two
 * matching.
 */
#include "admin/logTextField.h"

#include <QMimeData>
#include <QTextCursor>
#include <QTextDocumentFragment>
#include <algorithm>
#include <memory>

#include "core/stringUtilities.h"
#include "core/ui/slicedTextInserter.h"

namespace quillet {

namespace {
bool before(const std::pair<int, QChar>& control, int position) { return control.first < position; }
}  // namespace

logTextField::logTextField() {
  // Typing, pasting or undoing would change the document without put and removed, and leave the
  // places in `controls` wrong.
  setReadOnly(true);
  setUndoRedoEnabled(false);
  setLineWrapMode(QPlainTextEdit::WidgetWidth);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
}

void logTextField::insertText(const QString& text) { put(textCursor(), text); }

QString logTextField::text() const { return givenBack(toPlainText(), 0); }

void logTextField::setText(const QString& text) {
  controls.clear();
  setPlainText(QString());
  put(QTextCursor(document()), text);
}

void logTextField::removeLeading(qsizetype units) {
  // Positions in the document are UTF-16 units, each line end one of them as in text().
  const int cut = int(qMin(units, length()));
  QTextCursor start(document());
  start.setPosition(cut, QTextCursor::KeepAnchor);
  removed(0, cut);
  start.removeSelectedText();
}

void logTextField::append(const QString& more) {
  QTextCursor end(document());
  end.movePosition(QTextCursor::End);
  put(end, more);
}

// The range is half open: with controls at 3, 8 and 12, removed(5, 10) drops 8 and moves 12 to 7.
// The shift comes first because erase invalidates the iterators.
void logTextField::removed(int from, int to) {
  const auto first = std::lower_bound(controls.begin(), controls.end(), from, before);
  const auto last = std::lower_bound(first, controls.end(), to, before);
  for (auto after = last; after != controls.end(); ++after) after->first -= to - from;
  controls.erase(first, last);
}

void logTextField::put(QTextCursor cursor, const QString& text) {
  if (cursor.hasSelection()) {
    removed(cursor.selectionStart(), cursor.selectionEnd());
    cursor.removeSelectedText();
  }
  const int at = cursor.position();
  // One character of the field for each character put in: a CR LF is one line end there.
  QString shown = text;
  if (shown.contains(u'\n')) shown.replace(QStringLiteral("\r\n"), QStringLiteral("\r"));
  std::vector<std::pair<int, QChar>> added;
  for (qsizetype i = 0; i < shown.size(); ++i) {
    if (!stringUtilities::isDirectionControl(shown[i])) continue;
    added.emplace_back(at + int(i), shown[i]);
    shown[i] = QChar(slicedTextInserter::controlMark);
  }
  // A control exactly at the insertion point moves too, as the new text goes in front of it: 3
  // characters put in at 4 turn places 4 and 9 into 7 and 12. Inserting the new entries at `first`
  // then keeps the list ascending.
  const auto first = std::lower_bound(controls.begin(), controls.end(), at, before);
  for (auto after = first; after != controls.end(); ++after) after->first += int(shown.size());
  controls.insert(first, added.begin(), added.end());
  cursor.insertText(shown);
}

QString logTextField::givenBack(QString shown, int from) const {
  const auto first = std::lower_bound(controls.begin(), controls.end(), from, before);
  for (auto control = first; control != controls.end(); ++control) {
    // Places count from the start of the document, `shown` from `from`: in a copy that begins at
    // 5, the control at 8 is character 3.
    const qsizetype place = control->first - from;
    if (place >= shown.size()) break;
    if (shown[place] == QChar(slicedTextInserter::controlMark)) shown[place] = control->second;
  }
  return shown;
}

QMimeData* logTextField::createMimeDataFromSelection() const {
  const QTextCursor selection = textCursor();
  auto data = std::make_unique<QMimeData>();
  data->setText(givenBack(selection.selection().toPlainText(), selection.selectionStart()));
  return data.release();  // the caller's, as Qt asks
}

}  // namespace quillet
