/*
 * Edits a name and its text in a modal dialog: init fills the fields, waits in exec and writes the
 * results back only after an accepted OK. Each change to a field runs buttonEnabled, which enables
 * OK only for an acceptable pair, and OK_but_Action then refuses a changed name that the parent
 * window already has. The member ok carries the outcome from the button handlers back to init.
 */
#include "widgets/WindowEditPreferencesOrdered.h"

#include <QApplication>
#include <QLabel>
#include <QValidator>

#include "core/SystemAlerts.h"
#include "core/betaStuff.h"
#include "core/preferencesOrdered.h"
#include "widgets/WindowPreferencesOrdered.h"
#include "widgets/anchorLayout.h"

namespace quillet {

namespace {

// Refuses, with the system beep, any text holding one of the given characters; typing and
// pasting both pass through it, so a refused paste changes nothing at all.
class excludedCharacters : public QValidator {
 public:
  excludedCharacters(const QString& chars, QObject* parent) : QValidator(parent), chars(chars) {}
  // There is no Intermediate answer, as a text is either fit or refused at once. An empty text
  // passes here; buttonEnabled is what keeps OK disabled for it.
  State validate(QString& input, int&) const override {
    for (QChar c : input) {
      if (chars.contains(c)) {
        QApplication::beep();
        return Invalid;
      }
    }
    return Acceptable;
  }

 private:
  QString chars;
};

}  // namespace

WindowEditPreferencesOrdered::WindowEditPreferencesOrdered(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowMinimizeButtonHint) {
  setModal(true);

  auto* nameLabel = new QLabel(QStringLiteral("Name:"));
  auto* textLabel = new QLabel(QStringLiteral("Text:"));
  nameField = new QLineEdit;
  nameField->setObjectName(QStringLiteral("name"));
  nameField->setValidator(
      new excludedCharacters(QString::fromLatin1(excludedNameCharacters), nameField));
  textField = new QPlainTextEdit;
  textField->setObjectName(QStringLiteral("text"));
  // Otherwise Tab would be typed into the text, and the tab order set below could not lead on from
  // this field.
  textField->setTabChangesFocus(true);
  textField->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  Cancel_but = new QPushButton(QStringLiteral("Cancel"));
  Cancel_but->setObjectName(QStringLiteral("Cancel_but"));
  // Push buttons in a dialog are auto-default unless told otherwise. With that off for both,
  // buttonEnabled alone decides whether Enter in the name field presses OK.
  Cancel_but->setAutoDefault(false);
  OK_but = new QPushButton(QStringLiteral("OK"));
  OK_but->setObjectName(QStringLiteral("OK_but"));
  OK_but->setAutoDefault(false);

  using L = anchorLayout;
  auto* layout = new anchorLayout(this, QSize(390, 202));
  layout->add(nameLabel, {20, 24, 44, 20});
  layout->add(textLabel, {20, 53, 44, 20});
  layout->add(nameField, {69, 23, 301, 21}, L::lockLeft | L::lockTop | L::lockRight);
  layout->add(textField, {69, 52, 301, 89}, L::lockAll);
  layout->add(Cancel_but, {220, 162, 69, 20}, L::lockRight | L::lockBottom);
  layout->add(OK_but, {301, 162, 69, 20}, L::lockRight | L::lockBottom);
  // Holds the dialog at the layout's size hint, so the user cannot resize it.
  layout->setSizeConstraint(QLayout::SetFixedSize);
  setTabOrder(nameField, textField);
  setTabOrder(textField, OK_but);
  setTabOrder(OK_but, Cancel_but);

  connect(nameField, &QLineEdit::textChanged, this,
          betaStuff::guardedSlot([this] { buttonEnabled(); }));
  connect(textField, &QPlainTextEdit::textChanged, this,
          betaStuff::guardedSlot([this] { buttonEnabled(); }));
  connect(OK_but, &QPushButton::clicked, this, betaStuff::guardedSlot([this] { OK_but_Action(); }));
  connect(Cancel_but, &QPushButton::clicked, this,
          betaStuff::guardedSlot([this] { Cancel_but_Action(); }));
}

bool WindowEditPreferencesOrdered::init(QString& name, QString& text,
                                        WindowPreferencesOrdered* parent, const QString& title) {
  setWindowTitle(title);
  nameField->setText(name);
  nameField->selectAll();
  textField->setPlainText(text);
  textField->moveCursor(QTextCursor::End);
  parentWindow = parent;
  originalName = name;
  // Cleared for each run, since an earlier one may have left it true and closing by Escape does
  // not go through Cancel_but_Action.
  ok = false;
  buttonEnabled();  // whatever the fields reported while being filled
  exec();
  // After any other ending the caller's name and text stay as they were.
  if (ok) {
    name = nameField->text();
    text = textField->toPlainText();
  }
  return ok;
}

void WindowEditPreferencesOrdered::buttonEnabled() {
  // Nothing is trimmed: a name of spaces is a name. "_" is refused too, as the store keeps its
  // order under that key.
  const bool acceptable = !nameField->text().isEmpty() && !textField->toPlainText().isEmpty() &&
                          preferencesOrdered::validItemName(nameField->text());
  OK_but->setDefault(acceptable);
  OK_but->setEnabled(acceptable);
}

void WindowEditPreferencesOrdered::OK_but_Action() {
  if (!OK_but->isEnabled()) return;
  const QString name = nameField->text();
  // A name that still matches the original is not looked up, so an item can keep its own name;
  // without a parent window there is no lookup at all. Returning after the alert leaves the dialog
  // open with what was typed.
  if (parentWindow && !WindowPreferencesOrdered::sameName(name, originalName) &&
      parentWindow->nameExists(name)) {
    SystemAlerts::SystemAlert(SystemAlerts::cautionAlert,
                              parentWindow->handler->duplicateNameText());
    return;
  }
  ok = true;
  accept();
}

void WindowEditPreferencesOrdered::Cancel_but_Action() {
  ok = false;
  reject();
}

}  // namespace quillet
