#pragma once
// The log window's text field: read-only plain text (peer text in log lines is never taken for
// markup) that the logger appends to and cuts in place, so a long log costs no full copy per line.
#include <QPlainTextEdit>
#include <QTextDocument>

#include "core/logView.h"

namespace quillet {

class logTextField : public QPlainTextEdit, public logView {
 public:
  logTextField();

  // Puts `text` at the insertion point, as plain text.
  void insertText(const QString& text);

  QString text() const override { return toPlainText(); }
  void setText(const QString& text) override { setPlainText(text); }
  void removeLeading(qsizetype units) override;
  void append(const QString& more) override;
  // The document counts its characters as it goes; its last paragraph has no line end.
  qsizetype length() const override { return document()->characterCount() - 1; }
};

}  // namespace quillet
