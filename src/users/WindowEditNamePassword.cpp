/*
 * Builds the controls once; init then loads them from a userIdentity, blocks in exec until the
 * dialog ends, and hands the result to writeBack only if OK_but_Action has set ok. While the
 * dialog is open, signal handlers call setState, which turns controls on and off, and
 * buttonEnable, which decides whether OK may be pressed. A typed name is gathered in changes as it
 * is edited, while the other settings are read from the controls in writeBack. The flag
 * initializing keeps the loading done by init from counting as an edit or moving the focus.
 */
#include "users/WindowEditNamePassword.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>

#include "core/betaStuff.h"
#include "core/userIdentity.h"
#include "users/WindowName.h"
#include "users/nameField.h"
#include "users/passwordField.h"
#include "widgets/anchorLayout.h"

namespace quillet {

namespace {

const QString nameKey = QStringLiteral("name");

// Starts from the application font, so only the point size differs from the other controls.
QFont sized(int points) {
  QFont font = QGuiApplication::font();
  font.setPointSize(points);
  return font;
}

}  // namespace

// In the body the name validName means the parameter, which has already been moved from, and not
// the member. Code that needs the callback here must go through this->validName.
WindowEditNamePassword::WindowEditNamePassword(std::function<bool(const QString&)> validName,
                                               QWidget* parent)
    : QDialog(parent), validName(std::move(validName)) {
  setWindowTitle(QStringLiteral("Edit Name and Password"));
  setModal(true);
  setMinimumSize(64, 64);
  auto* layout = new anchorLayout(this, QSize(331, 294));
  using L = anchorLayout;
  const QFont twelve = sized(12);

  userName_txt = new nameField;
  userName_txt->setFont(twelve);
  layout->add(userName_txt, QRect(112, 24, 190, 22));
  dontUse_rdb = new QRadioButton(QStringLiteral("Don't use password"));
  dontUse_rdb->setFont(twelve);
  layout->add(dontUse_rdb, QRect(28, 53, 181, 18));
  use_rdb = new QRadioButton(QStringLiteral("Use password (enables Hide and Lock)"));
  use_rdb->setFont(twelve);
  layout->add(use_rdb, QRect(28, 76, 299, 18));
  onLaunch_chk = new QCheckBox(QStringLiteral("when Quillet is launched"));
  layout->add(onLaunch_chk, QRect(50, 97, 287, 18));
  onHiding_chk = new QCheckBox(QStringLiteral("when Quillet is hidden"));
  layout->add(onHiding_chk, QRect(50, 120, 209, 20));
  onInactive_chk = new QCheckBox(QStringLiteral("after Quillet is inactive for"));
  layout->add(onInactive_chk, QRect(50, 144, 201, 18));
  // The starting "10" stays in place unless init finds a stored inactivity lock, so ticking the
  // box for the first time already offers a usable number.
  min_box = new QLineEdit(QStringLiteral("10"));
  min_box->setMaxLength(3);
  // Lets the user type up to three digits, so 999 is the largest value. An empty field passes as
  // well, so that the number can be cleared and retyped; buttonEnable is what refuses an empty or
  // zero value. The validator belongs to min_box and is deleted with it.
  min_box->setValidator(
      new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,3}")), min_box));
  layout->add(min_box, QRect(255, 142, 24, 22));
  min_lbl = new QLabel(QStringLiteral("min."));
  min_lbl->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  layout->add(min_lbl, QRect(284, 144, 38, 18));
  password1_lbl = new QLabel(QStringLiteral("Enter password:"));
  password1_lbl->setFont(twelve);
  password1_lbl->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  layout->add(password1_lbl, QRect(7, 184, 136, 23));
  password1_txt = new passwordField;
  password1_txt->setFont(twelve);
  layout->add(password1_txt, QRect(150, 184, 100, 22));
  password2_lbl = new QLabel(QStringLiteral("Re-enter:"));
  password2_lbl->setFont(twelve);
  password2_lbl->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  layout->add(password2_lbl, QRect(7, 217, 136, 20));
  password2_txt = new passwordField;
  password2_txt->setFont(twelve);
  layout->add(password2_txt, QRect(150, 216, 100, 22));
  userName_lbl = new QLabel(QStringLiteral("User Name:"));
  userName_lbl->setFont(twelve);
  userName_lbl->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  layout->add(userName_lbl, QRect(3, 25, 103, 20));
  cancel_but = new QPushButton(QStringLiteral("Cancel"));
  // Without this, Cancel would become the default button whenever it has the focus, and Return
  // would press it instead of OK.
  cancel_but->setAutoDefault(false);
  layout->add(cancel_but, QRect(139, 254, 80, 20), L::lockRight | L::lockBottom);
  OK_but = new QPushButton(QStringLiteral("OK"));
  OK_but->setDefault(true);
  // OK starts off and is turned on only by buttonEnable, which init calls once the fields are
  // loaded.
  OK_but->setEnabled(false);
  // Within the 331 by 294 size given to the layout, OK ends at 231 + 80 = 311 and 254 + 20 = 274,
  // which leaves 20 at the right and at the bottom.
  layout->add(OK_but, QRect(231, 254, 80, 20), L::lockRight | L::lockBottom);
  QWidget* order[] = {userName_txt,  dontUse_rdb,    use_rdb, onLaunch_chk,
                      onHiding_chk,  onInactive_chk, min_box, password1_txt,
                      password2_txt, cancel_but,     OK_but};
  // Links each control to the one before it. This has to follow the layout->add calls, because Qt
  // sets a tab order only between widgets of the same window and these were made without a parent.
  for (size_t i = 1; i < std::size(order); ++i) setTabOrder(order[i - 1], order[i]);
  resize(layout->sizeHint());

  // Records the raw text, spaces included; writeBack trims it. Without the check, the setText in
  // init would count as a change of name.
  connect(userName_txt, &QTextEdit::textChanged, this, betaStuff::guardedSlot([this] {
            if (!initializing) changes.set(nameKey, userName_txt->text());
            buttonEnable();
          }));
  // The handlers use clicked, which setChecked does not emit. That is why init calls setState and
  // buttonEnable itself after ticking the stored choices.
  connect(dontUse_rdb, &QRadioButton::clicked, this, betaStuff::guardedSlot([this] {
            setState();
            buttonEnable();
          }));
  connect(use_rdb, &QRadioButton::clicked, this, betaStuff::guardedSlot([this] {
            setState();
            buttonEnable();
            // Queued: an arrow key chooses the button first and focuses it afterwards, which would
            // take the focus straight back from the password field.
            if (!initializing)
              QMetaObject::invokeMethod(password1_txt, betaStuff::guardedSlot([this] {
                                          // Looks again because the call runs later: by then the
                                          // other radio button may have been chosen and the field
                                          // disabled.
                                          if (use_rdb->isChecked() && password1_txt->isEnabled())
                                            password1_txt->setFocus();
                                        }),
                                        Qt::QueuedConnection);
          }));
  connect(onLaunch_chk, &QCheckBox::clicked, this, betaStuff::guardedSlot([this] {
            setState();
            buttonEnable();
          }));
  connect(onInactive_chk, &QCheckBox::clicked, this, betaStuff::guardedSlot([this] {
            setState();
            buttonEnable();
            // Needs no queued call, unlike the radio button: Space ticks a box that already has
            // the focus, so nothing takes it back afterwards.
            if (onInactive_chk->isChecked() && !initializing) min_box->setFocus();
          }));
  connect(min_box, &QLineEdit::textChanged, this,
          betaStuff::guardedSlot([this] { buttonEnable(); }));
  for (passwordField* field : {password1_txt, password2_txt})
    connect(field, &QLineEdit::textChanged, this,
            betaStuff::guardedSlot([this] { buttonEnable(); }));
  connect(OK_but, &QPushButton::clicked, this, betaStuff::guardedSlot([this] { OK_but_Action(); }));
  connect(cancel_but, &QPushButton::clicked, this, &QDialog::reject);
}

// Blocks in exec and returns only when the dialog has ended. The identity is read before that and
// written only after OK, so a cancelled dialog leaves it as it was.
bool WindowEditNamePassword::init(userIdentity& identity) {
  initializing = true;
  oldUserName = identity.get(nameKey).toString();
  userName_txt->setText(oldUserName);
  userName_txt->selectAll();
  const bool use = identity.get(QStringLiteral("usePassword")).toBool();
  // Remembers whether there is a password to keep, because buttonEnable accepts two empty fields
  // only in that case.
  passwordStored = !identity.get(QStringLiteral("password")).toString().isEmpty();
  (use ? use_rdb : dontUse_rdb)->setChecked(true);
  // The password fields stay empty: what is stored is only the password's hash, and an empty
  // field keeps it.
  if (use) {
    onLaunch_chk->setChecked(identity.get(QStringLiteral("onLaunch")).toBool());
    onHiding_chk->setChecked(identity.get(QStringLiteral("onHiding")).toBool());
    if (identity.get(QStringLiteral("onInactive")).toBool()) {
      onInactive_chk->setChecked(true);
      // Goes through an int, so a passTime stored as the double 15.0 shows as "15".
      min_box->setText(QString::number(identity.get(QStringLiteral("passTime")).toInt()));
    }
  }
  setState();
  buttonEnable();
  // Starts the edits from nothing, so that writeBack sees a name in changes only if the user
  // touched the field.
  changes = aHash();
  initializing = false;
  userName_txt->setFocus();
  exec();
  if (ok) writeBack(identity);
  // Takes the typed passwords out of the fields after OK and Cancel alike, once writeBack has had
  // its chance to read them.
  password1_txt->clear();
  password2_txt->clear();
  close();
  return ok;
}

// Runs only after OK, so it relies on what buttonEnable and OK_but_Action have checked: equal
// password fields, minutes above zero if they count, and an accepted name. The password goes
// straight to the identity, while the other settings travel together in changes.
void WindowEditNamePassword::writeBack(userIdentity& identity) {
  const bool use = use_rdb->isChecked();
  // An untouched name has no entry here and is not written. A touched one is stored trimmed, in
  // the form that OK_but_Action checked: " beta " becomes "beta".
  if (changes.get(nameKey).isString()) changes.set(nameKey, userName_txt->text().trimmed());
  changes.set(QStringLiteral("usePassword"), use);
  if (!use) {
    identity.clearPassword();
    // Turns off each lock time explicitly, since boxes ticked earlier stay ticked, though
    // disabled, after the user chooses no password.
    for (const char* key : {"onLaunch", "onInactive", "onHiding"})
      changes.set(QString::fromLatin1(key), false);
    changes.set(QStringLiteral("passTime"), int32_t(0));
  } else {
    // Empty means unchanged; setPassword keeps only the Argon2id string.
    if (!password1_txt->text().isEmpty()) identity.setPassword(password1_txt->text());
    changes.set(QStringLiteral("onLaunch"), onLaunch_chk->isChecked());
    changes.set(QStringLiteral("onInactive"), onInactive_chk->isChecked());
    changes.set(QStringLiteral("onHiding"), onHiding_chk->isChecked());
    // passTime is a double while the inactivity lock is on and the integer 0 while it is off.
    if (onInactive_chk->isChecked())
      changes.set(QStringLiteral("passTime"), min_box->text().toDouble());
    else
      changes.set(QStringLiteral("passTime"), int32_t(0));
  }
  identity.applyChanges(changes);
}

// Derives what is enabled from the radio buttons and the inactivity box alone, so it can be called
// at any time. The minutes need both a password and the ticked box.
void WindowEditNamePassword::setState() {
  const bool use = use_rdb->isChecked();
  for (QWidget* control :
       std::initializer_list<QWidget*>{password1_txt, password2_txt, password1_lbl, password2_lbl,
                                       onLaunch_chk, onHiding_chk, onInactive_chk})
    control->setEnabled(use);
  const bool minutes = use && onInactive_chk->isChecked();
  min_box->setEnabled(minutes);
  min_lbl->setEnabled(minutes);
  if (!use) return;
  if (!minutes) {
    min_box->deselect();
  } else if (min_box->text().isEmpty()) {
    // Brings back a usable number: if the user clears the field, unticks the box and ticks it
    // again, "10" returns instead of an empty field that keeps OK off.
    min_box->setText(QStringLiteral("10"));
  }
}

// Works out the answer anew from the current fields, so it must run after each change that could
// alter it. The password and minutes rules count only while a password is used; the name rule
// applies in both cases.
void WindowEditNamePassword::buttonEnable() {
  const bool use = use_rdb->isChecked();
  bool enable = true;
  if (use && password1_txt->text() != password2_txt->text()) {
    enable = false;
  } else if (use && password1_txt->text().isEmpty() && !passwordStored) {
    // Empty keeps the stored password; with none stored there would be nothing to ask for.
    enable = false;
  } else if (use && onInactive_chk->isChecked() && min_box->text().toInt() == 0) {
    // toInt gives 0 for an empty field as well as for "0" and "000", so one comparison covers them
    // all.
    enable = false;
  } else if (userName_txt->text().trimmed().isEmpty()) {
    // Only a blank name is caught while typing; the name rule and validName wait until OK is
    // pressed.
    enable = false;
  }
  OK_but->setEnabled(enable);
}

void WindowEditNamePassword::keyPressEvent(QKeyEvent* event) {
  betaStuff::guarded([&] {
    // QDialog would treat Escape as reject. Accepting the event here ends it, while other keys,
    // Return among them, still get the usual dialog handling.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
      event->accept();
      return;
    }
    QDialog::keyPressEvent(event);
  });
}

void WindowEditNamePassword::OK_but_Action() {
  if (!OK_but->isEnabled()) return;
  const QString name = userName_txt->text();
  // Compares the untrimmed text, so an unchanged name skips both checks and validName is not asked
  // about the user's own name. Adding a space to it does bring the checks on, with the trimmed
  // name.
  if (name != oldUserName) {
    const QString trimmed = name.trimmed();
    if (!WindowName::acceptable(trimmed, true) || (validName && !validName(trimmed))) {
      // Keeps the dialog open with OK off until the next edit makes buttonEnable decide again.
      OK_but->setEnabled(false);
      return;
    }
  }
  // Must be set before init resumes after exec, because init looks at ok and not at the result of
  // exec.
  ok = true;
  accept();
}

}  // namespace quillet
