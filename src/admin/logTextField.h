#pragma once
// The log window's text field: read-only plain text (peer text in log lines is never taken for
// markup) that the logger appends to and cuts in place, so a long log costs no full copy per line.
//
// A directional control in a line (a peer's name or message kind that slipped past the logger's
// escapes, or an old log file) would reorder the program's own words around it: it is shown as a
// visible mark without a direction of its own, one character for one, as the transcript shows
// it, and text() and a copy give it back.
#include <QPlainTextEdit>
#include <QTextDocument>
#include <utility>
#include <vector>

#include "core/logView.h"

class QMimeData;
class QTextCursor;

namespace quillet {

class logTextField : public QPlainTextEdit, public logView {
 public:
  logTextField();

  // Puts `text` at the insertion point, as plain text.
  void insertText(const QString& text);

  QString text() const override;
  void setText(const QString& text) override;
  void removeLeading(qsizetype units) override;
  void append(const QString& more) override;
  // The document counts its characters as it goes; its last paragraph has no line end.
  qsizetype length() const override { return document()->characterCount() - 1; }

 protected:
  QMimeData* createMimeDataFromSelection() const override;

 private:
  // Puts `text` in at `cursor` (over its selection), its directional controls as marks.
  void put(QTextCursor cursor, const QString& text);
  // The characters from `from` to `to` have left the document.
  void removed(int from, int to);
  // `shown`, the field's text from `from` on, with the controls there given back.
  QString givenBack(QString shown, int from) const;

  // The directional controls shown as marks, by their places in the document, ascending.
  std::vector<std::pair<int, QChar>> controls;
};

}  // namespace quillet
