#include "admin/logTextField.h"

#include <QTextCursor>

namespace quillet {

logTextField::logTextField() {
  setReadOnly(true);
  setUndoRedoEnabled(false);
  setLineWrapMode(QPlainTextEdit::WidgetWidth);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
}

void logTextField::insertText(const QString& text) { textCursor().insertText(text); }

void logTextField::removeLeading(qsizetype units) {
  // Positions in the document are UTF-16 units, each line end one of them as in text().
  QTextCursor start(document());
  start.setPosition(int(qMin(units, length())), QTextCursor::KeepAnchor);
  start.removeSelectedText();
}

void logTextField::append(const QString& more) {
  QTextCursor end(document());
  end.movePosition(QTextCursor::End);
  end.insertText(more);
}

}  // namespace quillet
