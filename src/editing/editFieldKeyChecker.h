#pragma once
// A plain line field without undo that accepts only the characters it was configured with,
// typed, pasted, dropped or entered through an input method.
#include <QLineEdit>

#include "editing/keyChecker.h"
#include "editing/qtEditFieldHost.h"

namespace quillet {

class editFieldKeyChecker : public QLineEdit {
  Q_OBJECT
 public:
  explicit editFieldKeyChecker(QWidget* parent = nullptr);
  void init(bool exclude, const QString& chars) { checker.init(exclude, chars); }
  // The Paste command: true when the clipboard's text was refused (handled, nothing pasted).
  bool editPaste();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void inputMethodEvent(QInputMethodEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  bool textOk(const QString& s) { return checker.textOk(s, host); }
  keyChecker checker;
  qtEditFieldHost host;
};

}  // namespace quillet
