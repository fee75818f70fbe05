/*
 * Runs one modal question per init call: init fills the field and blocks in exec, edits switch OK
 * on or off through buttonEnabled, and a click on OK checks the text against the caller's groups.
 * The answer travels back through `ok`, which init reads once exec returns. The pointer to the
 * caller's groups is held just for that time.
 */
#include "users/WindowGroupName.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>

#include "core/SystemAlerts.h"
#include "core/betaStuff.h"
#include "core/hash.h"
#include "users/nameField.h"
#include "widgets/anchorLayout.h"

namespace quillet {

WindowGroupName::WindowGroupName(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("Group Name"));
  setModal(true);
  QFont twelve = QGuiApplication::font();
  twelve.setPointSize(12);
  setFont(twelve);
  auto* layout = new anchorLayout(this, QSize(333, 96));
  layout->setSizeConstraint(QLayout::SetFixedSize);
  StaticText1 = new QLabel(QStringLiteral("Group Name:"));
  StaticText1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  layout->add(StaticText1, QRect(20, 14, 82, 20));
  groupName = new nameField;
  layout->add(groupName, QRect(114, 13, 199, 21));
  cancel_but = new QPushButton(QStringLiteral("Cancel"));
  // Without this, Return could press Cancel when it has the focus; buttonEnabled makes OK the
  // default button while it is usable.
  cancel_but->setAutoDefault(false);
  layout->add(cancel_but, QRect(163, 56, 69, 20));
  ok_but = new QPushButton(QStringLiteral("OK"));
  ok_but->setAutoDefault(false);
  ok_but->setEnabled(false);
  layout->add(ok_but, QRect(244, 56, 69, 20));
  setTabOrder(groupName, cancel_but);
  setTabOrder(cancel_but, ok_but);

  // The text that init puts in is no edit by the user, so it does not touch OK, which starts
  // disabled.
  connect(groupName, &QTextEdit::textChanged, this, betaStuff::guardedSlot([this] {
            if (!initializing) buttonEnabled();
          }));
  connect(ok_but, &QPushButton::clicked, this, betaStuff::guardedSlot([this] { ok_but_Action(); }));
  connect(cancel_but, &QPushButton::clicked, this, &QDialog::reject);
}

bool WindowGroupName::init(QString& name, hash& groupsToCheck) {
  initializing = true;
  groups = &groupsToCheck;
  origName = name;
  groupName->setText(name);
  groupName->selectAll();
  initializing = false;
  groupName->setFocus();
  exec();
  if (ok) name = groupName->text();
  groups = nullptr;
  close();
  return ok;
}

void WindowGroupName::buttonEnabled() {
  const QString text = groupName->text();
  // Whole texts are compared: with "Sales" proposed, "SALES" keeps OK off and "Sales 2" turns it
  // on, and "Allies" is not taken for "All". Blanks alone count as text.
  const bool enable = !text.isEmpty() &&
                      text.compare(QStringLiteral("All"), Qt::CaseInsensitive) != 0 &&
                      text.compare(origName, Qt::CaseInsensitive) != 0;
  ok_but->setEnabled(enable);
  ok_but->setDefault(enable);
}

void WindowGroupName::ok_but_Action() {
  if (!ok_but->isEnabled()) return;
  // A variant of the proposed name in other letter case has already kept OK off, so a match here
  // is a different group.
  if (groups && groups->defined(groupName->text())) {
    SystemAlerts::SystemAlert(
        SystemAlerts::noteAlert,
        QStringLiteral("That group name is already taken, please use a different name."));
    return;
  }
  // Set before accept, which ends exec and lets init read it; Cancel and Escape leave it false.
  ok = true;
  accept();
}

}  // namespace quillet
