#pragma once
// A plain line field that accepts only the characters it was configured with, typed, pasted,
// dropped or entered through an input method. Its history is the line control's own; it serves
// the Edit menu with the line control's commands.
#include <QLineEdit>

#include "editing/keyChecker.h"
#include "editing/qtEditFieldHost.h"
#include "widgets/menuHandlingControl.h"

namespace quillet {

class editFieldKeyChecker : public QLineEdit, public menuHandlingControl {
  Q_OBJECT
 public:
  explicit editFieldKeyChecker(QWidget* parent = nullptr);
  void init(bool exclude, const QString& chars) { checker.init(exclude, chars); }
  // The Paste command: true when the clipboard's text was refused (handled, nothing pasted).
  bool editPaste();

  bool hasMenuHandler(const QString& name) const override;
  bool menuHandler(const QString& name) override;
  void EnableMenuItems(const itemLookup& item) override;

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
