/*
 * Asks for a folder name and checks it before letting the dialog end. The constructor sets the
 * field's character filter before it connects the signals; init stores the original name, shows
 * the dialog and waits. OK passes the entered and original names to the folder store, and only an
 * accepted name sets ok and ends the wait. Adding or renaming the folder is left to the caller.
 */
#include "archive/WindowFolderName.h"

#include "archive/ZQfolders.h"
#include "core/SystemAlerts.h"
#include "core/betaStuff.h"
#include "widgets/anchorLayout.h"

namespace quillet {

WindowFolderName::WindowFolderName(ZQfolders& folders, QWidget* parent)
    : QDialog(parent), folders(folders) {
  setWindowTitle(QStringLiteral("Folder Name"));
  setModal(true);
  // CustomizeWindowHint drops the default title bar buttons, and no close button is asked for in
  // their place.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowMinimizeButtonHint);
  QFont font = this->font();
  font.setPointSize(12);
  setFont(font);

  name = new editFieldUndoableKeyChecker;
  name->setMultiLine(false);
  OK_but = new QPushButton(QStringLiteral("OK"));
  OK_but->setDefault(true);
  Cancel_but = new QPushButton(QStringLiteral("Cancel"));
  Cancel_but->setAutoDefault(false);
  StaticText1 = new QLabel(QStringLiteral("Folder Name:"));
  StaticText1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

  using L = anchorLayout;
  auto* layout = new anchorLayout(this, QSize(352, 91));
  layout->add(name, {94, 15, 238, 22}, L::lockLeft | L::lockRight | L::lockTop);
  layout->add(OK_but, {263, 51, 69, 20}, L::lockRight | L::lockBottom);
  layout->add(Cancel_but, {182, 51, 69, 20}, L::lockRight | L::lockBottom);
  layout->add(StaticText1, {7, 15, 82, 21});
  layout->setSizeConstraint(QLayout::SetFixedSize);
  setTabOrder(name, OK_but);
  setTabOrder(OK_but, Cancel_but);
  name_Open();

  connect(name, &QTextEdit::textChanged, this,
          betaStuff::guardedSlot([this] { name_TextChange(); }));
  connect(OK_but, &QPushButton::clicked, this, betaStuff::guardedSlot([this] { OK_but_Action(); }));
  connect(Cancel_but, &QPushButton::clicked, this,
          betaStuff::guardedSlot([this] { Cancel_but_Action(); }));
}

void WindowFolderName::name_Open() { name->init(true, QStringLiteral(";|")); }

void WindowFolderName::buttonsEnabled() { OK_but->setEnabled(!name->text().isEmpty()); }

void WindowFolderName::OK_but_Action() {
  // The original name lets a folder keep its own: from "Projects", both "Projects" and "PROJECTS"
  // pass, while another folder's name gives a reason.
  const QString why = folders.nameRefusal(name->text(), orig_name);
  if (!why.isEmpty()) {
    SystemAlerts::SystemAlert(SystemAlerts::noteAlert, why);
    // Returning without done() keeps init's exec running, so the user can correct the text.
    return;
  }
  ok = true;
  hide();
  done(QDialog::Accepted);
}

void WindowFolderName::Cancel_but_Action() { done(QDialog::Rejected); }

bool WindowFolderName::init(QString& text) {
  // Must be set before exec, because the OK handler reads it while the dialog is up.
  orig_name = text;
  if (!text.isEmpty()) {
    name->setText(text);
    name->selectAll();
  }
  buttonsEnabled();
  name->setFocus();
  exec();
  if (ok) text = name->text();
  close();
  return ok;
}

}  // namespace quillet
