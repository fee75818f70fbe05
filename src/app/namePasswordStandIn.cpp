/*
 * A modal form over the identity store, refilled at each showing and written back only on OK. The
 * OK button leads to the accept override, which returns early to keep the dialog open when a check
 * fails. Once the changes are stored it calls the base accept, which ends exec() in init with
 * Accepted; Cancel goes straight to reject and stores nothing.
 */
#include "app/namePasswordStandIn.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QSpinBox>

#include "core/SystemAlerts.h"
#include "core/aHash.h"
#include "core/userIdentity.h"

namespace quillet {

namespace {

QLineEdit* passwordField(QWidget* parent) {
  auto* field = new QLineEdit(parent);
  // Password echo turns copying and cutting off; no context menu offers them either.
  field->setEchoMode(QLineEdit::Password);
  field->setContextMenuPolicy(Qt::NoContextMenu);
  return field;
}

}  // namespace

// Stand-in until the name-and-password dialog exists.
namePasswordStandIn::namePasswordStandIn(userIdentity& identity,
                                         std::function<bool(const QString&)> validName)
    : identity(identity), validName(std::move(validName)) {
  setWindowTitle(QStringLiteral("Edit Name and Password"));
  setModal(true);
  auto* form = new QFormLayout(this);
  name = new QLineEdit(this);
  password = passwordField(this);
  again = passwordField(this);
  usePassword = new QCheckBox(QStringLiteral("Use a password"), this);
  onLaunch = new QCheckBox(QStringLiteral("Ask for it when Quillet starts"), this);
  onHiding = new QCheckBox(QStringLiteral("Lock when Quillet is hidden"), this);
  onInactive = new QCheckBox(QStringLiteral("Lock after minutes without use:"), this);
  passTime = new QSpinBox(this);
  passTime->setRange(1, 999);
  form->addRow(QStringLiteral("Name:"), name);
  form->addRow(usePassword);
  form->addRow(QStringLiteral("New password:"), password);
  form->addRow(QStringLiteral("Again:"), again);
  form->addRow(onLaunch);
  form->addRow(onHiding);
  form->addRow(onInactive, passTime);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  form->addRow(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &namePasswordStandIn::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

// The same dialog can be shown repeatedly: reloading every field drops edits left over from a
// cancelled showing.
bool namePasswordStandIn::init() {
  name->setText(identity.get(QStringLiteral("name")).toString());
  password->clear();
  again->clear();
  usePassword->setChecked(identity.get(QStringLiteral("usePassword")).toBool());
  onLaunch->setChecked(identity.get(QStringLiteral("onLaunch")).toBool());
  onHiding->setChecked(identity.get(QStringLiteral("onHiding")).toBool());
  onInactive->setChecked(identity.get(QStringLiteral("onInactive")).toBool());
  // A stored 0 shows as 1, the lowest value the box takes, and OK then stores that 1.
  passTime->setValue(std::max(1, identity.get(QStringLiteral("passTime")).toInt()));
  const bool confirmed = exec() == QDialog::Accepted;
  // Cleared after OK and Cancel alike, so that typed passwords don't stay in the fields of a
  // closed dialog.
  password->clear();
  again->clear();
  return confirmed;
}

void namePasswordStandIn::accept() {
  const QString newName = name->text().trimmed();
  // The trimmed text is compared, so blanks typed around an unchanged name don't count as a
  // rename. Only a rename is put to validName, and without a validName every rename is refused.
  const bool renamed = newName != identity.get(QStringLiteral("name")).toString();
  if (renamed && !(validName && validName(newName))) return;
  if (password->text() != again->text()) {
    SystemAlerts::SystemAlert(SystemAlerts::cautionAlert,
                              QStringLiteral("The two passwords differ."), QString());
    return;
  }
  // Either a newly typed password or one already stored will do, so the lock can stay on with both
  // fields empty.
  const bool hasPassword =
      !password->text().isEmpty() || !identity.get(QStringLiteral("password")).toString().isEmpty();
  if (usePassword->isChecked() && !hasPassword) {
    SystemAlerts::SystemAlert(SystemAlerts::cautionAlert,
                              QStringLiteral("Please enter a password."), QString());
    return;
  }
  // With the lock off, the stored password goes even if a new one was typed. With it on, typed
  // text replaces the password and empty fields leave it alone.
  if (!usePassword->isChecked()) {
    identity.clearPassword();
  } else if (!password->text().isEmpty()) {
    identity.setPassword(password->text());
  }
  aHash changes;
  if (renamed) changes.set(QStringLiteral("name"), newName);
  changes.set(QStringLiteral("usePassword"), usePassword->isChecked());
  // The three occasions for locking are stored as false when the lock is off, whatever their boxes
  // show; the minutes are kept either way.
  changes.set(QStringLiteral("onLaunch"), usePassword->isChecked() && onLaunch->isChecked());
  changes.set(QStringLiteral("onHiding"), usePassword->isChecked() && onHiding->isChecked());
  changes.set(QStringLiteral("onInactive"), usePassword->isChecked() && onInactive->isChecked());
  changes.set(QStringLiteral("passTime"), int32_t(passTime->value()));
  identity.applyChanges(changes);
  // Must name the base class: a plain accept() would call this override again.
  QDialog::accept();
}

}  // namespace quillet
