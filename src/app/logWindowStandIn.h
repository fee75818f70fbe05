#pragma once
// Stand-in until the log window exists: a hidden window whose read-only field holds what the
// logger shows, shown by the Window menu's log item like the real one.
#include <QPlainTextEdit>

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
};

}  // namespace quillet
