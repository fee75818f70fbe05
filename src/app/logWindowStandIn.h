#pragma once
// Stand-in until the log window exists: a hidden window whose read-only field holds what the
// logger shows, shown by the Window menu's log item like the real one.
#include <QPlainTextEdit>
#include <QTextDocument>

#include "app/logWindowView.h"
#include "core/logView.h"

namespace quillet {

class logWindowStandIn : public QPlainTextEdit, public logWindowView, public logView {
 public:
  logWindowStandIn();

  logView& logField() override { return *this; }
  void insertText(const QString& text) override;
  QWidget* widget() override { return this; }

  QString text() const override { return toPlainText(); }
  void setText(const QString& text) override { setPlainText(text); }
  void append(const QString& more) override;
  // The document counts its characters as it goes; its last paragraph has no line end.
  qsizetype length() const override { return document()->characterCount() - 1; }
};

}  // namespace quillet
