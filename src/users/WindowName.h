#pragma once
// The first run's question for the user's name: the name under which this peer is known to
// every other peer. The name must keep the rule every peer checks (ASCII letters, digits, comma,
// full stop, blank, apostrophe and hyphen, at most 63 bytes, not only blanks), or the others
// would refuse everything this peer sends; the field refuses ";" and "|" as they are typed or
// pasted.
#include <QDialog>
#include <QPixmap>

class QLabel;
class QPushButton;

namespace quillet {

class nameField;

class WindowName : public QDialog {
 public:
  explicit WindowName(const QPixmap& logo = QPixmap(), QWidget* parent = nullptr);

  // Shows the dialog modally with `name` proposed, all of it selected, and `title` in place of
  // the welcome text when not empty. True with `name` set to the accepted name (without blanks
  // at its ends); false when cancelled, `name` unchanged.
  bool init(QString& name, const QString& title = QString());

  // Whether `name` (its ends' blanks left off) may be the user's name; shows why not when
  // `showAlerts`.
  static bool acceptable(const QString& name, bool showAlerts);

  QLabel* Canvas1 = nullptr;
  QLabel* StaticText1 = nullptr;
  QLabel* StaticText2 = nullptr;
  nameField* name = nullptr;
  QPushButton* ok_but = nullptr;
  QPushButton* cancel_but = nullptr;

 private:
  void buttonEnabled();
  void ok_but_Action();

  bool ok = false;
};

}  // namespace quillet
