/*
 * Asks for the user's name and hands it back without blanks at its ends. There are two checks:
 * while the text changes, buttonEnabled asks just for something other than blanks, and a click on
 * OK applies the full rule through acceptable. A name that breaks the rule therefore gets an alert
 * that says why, not a dead button. init blocks in exec and learns from `ok` how the dialog ended.
 */
#include "users/WindowName.h"

#include <QLabel>
#include <QPushButton>

#include "core/SystemAlerts.h"
#include "core/betaStuff.h"
#include "core/nameRules.h"
#include "users/logoDialog.h"
#include "users/nameField.h"
#include "widgets/anchorLayout.h"

namespace quillet {

// These flags give a title bar without a close box, which leaves Cancel and Escape as the ways to
// decline.
WindowName::WindowName(const QPixmap& logo, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
  auto* layout = logoDialog::lay(*this, QStringLiteral("Welcome"), QSize(299, 153), logo,
                                 QRect(22, 10, 64, 64), Canvas1);
  StaticText1 = new QLabel(QStringLiteral("Welcome to Quillet!"));
  layout->add(StaticText1, QRect(108, 29, 161, 15));
  // The design puts the label a little left of the window's edge; it is right-aligned, so
  // starting it at the edge loses nothing.
  StaticText2 = new QLabel(QStringLiteral("User Name:"));
  StaticText2->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  layout->add(StaticText2, QRect(0, 79, 85, 20));
  name = new nameField;
  layout->add(name, QRect(90, 78, 190, 22));
  cancel_but = new QPushButton(QStringLiteral("Cancel"));
  cancel_but->setAutoDefault(false);
  layout->add(cancel_but, QRect(130, 113, 69, 20));
  ok_but = new QPushButton(QStringLiteral("OK"));
  ok_but->setDefault(true);
  layout->add(ok_but, QRect(211, 113, 69, 20));
  layout->setSizeConstraint(QLayout::SetFixedSize);
  setTabOrder(name, cancel_but);
  setTabOrder(cancel_but, ok_but);
  connect(name, &QTextEdit::textChanged, this, betaStuff::guardedSlot([this] { buttonEnabled(); }));
  connect(ok_but, &QPushButton::clicked, this, betaStuff::guardedSlot([this] { ok_but_Action(); }));
  connect(cancel_but, &QPushButton::clicked, this, &QDialog::reject);
  // Nothing has been typed yet, so no change signal has set the button; this turns OK off for the
  // empty field.
  buttonEnabled();
}

bool WindowName::init(QString& proposed, const QString& title) {
  return betaStuff::guarded(betaStuff::failWith(false), [&] {
    // An empty title leaves the label as it is, including a title set by an earlier call on this
    // dialog.
    if (!title.isEmpty()) StaticText1->setText(title);
    // The dialog can be shown again, and an earlier OK must not count as the answer to a showing
    // that is cancelled.
    ok = false;
    name->setText(proposed);
    name->selectAll();
    name->setFocus();
    exec();
    // acceptable trims in the same way, so the name returned is the one that was checked: "  Ann
    // Lee " comes back as "Ann Lee".
    if (ok) proposed = name->text().trimmed();
    close();
    return ok;
  });
}

bool WindowName::acceptable(const QString& text, bool showAlerts) {
  if (nameRules::isValidUserName(text.trimmed())) return true;
  if (showAlerts)
    SystemAlerts::SystemAlert(SystemAlerts::noteAlert, QStringLiteral("Invalid name."),
                              QStringLiteral("Names may only contain numbers and letters."));
  return false;
}

void WindowName::buttonEnabled() { ok_but->setEnabled(!name->text().trimmed().isEmpty()); }

void WindowName::ok_but_Action() {
  // The button is checked first, so blank text brings no alert. After a refusal the dialog stays
  // open with the text still there to correct.
  if (!ok_but->isEnabled() || !acceptable(name->text(), true)) return;
  ok = true;
  accept();
}

}  // namespace quillet
