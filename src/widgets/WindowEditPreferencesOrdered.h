#pragma once
// The small modal dialog in which the user enters or changes one item of an ordered list: its
// name and its text. OK is usable only while both hold something and the name is one the store
// can keep; the name field refuses ";" and "|" (and line breaks and tabs, which would break the
// stored order) as they are typed or pasted; a name that another row already has is answered
// with the list's own message, and the dialog stays open.
#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace quillet {

class WindowPreferencesOrdered;

class WindowEditPreferencesOrdered : public QDialog {
 public:
  explicit WindowEditPreferencesOrdered(QWidget* parent = nullptr);

  // Shows the dialog modally, titled `title`, with `name` (all selected) and `text`, and
  // returns whether the user confirmed; then `name` and `text` hold the entries. `parent` is
  // asked for duplicate names and the message for them; may be null (no duplicate test).
  bool init(QString& name, QString& text, WindowPreferencesOrdered* parent, const QString& title);
  // Enables OK (and makes it the default button) while the entries are acceptable.
  void buttonEnabled();

  void OK_but_Action();
  void Cancel_but_Action();

  QLineEdit* nameField;
  QPlainTextEdit* textField;
  QPushButton* OK_but;
  QPushButton* Cancel_but;

  static constexpr const char* excludedNameCharacters = ";|\t\r\n";

 private:
  bool ok = false;
  QString originalName;
  WindowPreferencesOrdered* parentWindow = nullptr;
};

}  // namespace quillet
