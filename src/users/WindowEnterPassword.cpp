/*
 * Asks for the lock password in a modal prompt that can be shown again and again. Each
 * checkPassword call starts with an empty field and blocks in exec; ok_but_Action checks the text
 * against the identity held in checking and accepts, or starts a wait. The count of failures and
 * the end of the wait live in the object and not in the call, so they carry over to the next
 * showing. waiting is the one place that turns OK on or off, and waitTimer calls it again when the
 * time is up.
 */
#include "users/WindowEnterPassword.h"

#include <QLabel>
#include <QPushButton>
#include <algorithm>

#include "core/betaStuff.h"
#include "core/tickClock.h"
#include "core/ui/windowDeclares.h"
#include "core/userIdentity.h"
#include "users/logoDialog.h"
#include "users/passwordField.h"
#include "widgets/anchorLayout.h"

namespace quillet {

// Binds a reference to the clock passed in, or to the monotonic one when none is given.
// CustomizeWindowHint limits the title bar to what is listed: a title and a close button.
WindowEnterPassword::WindowEnterPassword(const QPixmap& logo, const tickClock* clock)
    : QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowCloseButtonHint),
      clock(clock ? *clock : tickClock::monotonic()) {
  betaStuff::guarded([&] {
    // Command keys do nothing here: a locked program opens no other window from its prompt.
    windowDeclares::setTakesNoCommands(this);
    auto* layout = logoDialog::lay(*this, QStringLiteral("Quillet"), QSize(299, 123), logo,
                                   QRect(20, 11, 64, 64), Canvas1);
    password_lbl = new QLabel(QStringLiteral("Password:"));
    password_lbl->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    layout->add(password_lbl, QRect(90, 35, 69, 21));
    password_txt = new passwordField;
    layout->add(password_txt, QRect(165, 35, 100, 22));
    wrong_lbl = new QLabel(QStringLiteral("Wrong password."));
    // Hidden until a wrong password is entered, then left showing until the next checkPassword
    // call hides it.
    wrong_lbl->hide();
    layout->add(wrong_lbl, QRect(165, 59, 114, 18));
    cancel_but = new QPushButton(QStringLiteral("Cancel"));
    cancel_but->setAutoDefault(false);
    layout->add(cancel_but, QRect(129, 83, 69, 20));
    ok_but = new QPushButton(QStringLiteral("OK"));
    ok_but->setDefault(true);
    layout->add(ok_but, QRect(210, 83, 69, 20));
    // Ties the window to the size of its layout, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    setTabOrder(password_txt, cancel_but);
    setTabOrder(cancel_but, ok_but);
    connect(ok_but, &QPushButton::clicked, this,
            betaStuff::guardedSlot([this] { ok_but_Action(); }));
    connect(cancel_but, &QPushButton::clicked, this,
            betaStuff::guardedSlot([this] { cancel_but_Action(); }));
    waitTimer.setSingleShot(true);
    connect(&waitTimer, &QTimer::timeout, this, betaStuff::guardedSlot([this] { waiting(); }));
  });
}

int WindowEnterPassword::waitMilliseconds(int failures) {
  if (failures <= 0) return 0;
  // The wait is 1000 shifted left by failures - 1: 1000, 2000, 4000, 8000, 16000. From the sixth
  // failure on it would be 32000, which the limit cuts to 30000. Capping the shift at 5 also keeps
  // a long run of failures from overflowing the int.
  return std::min(longestWaitMilliseconds, firstWaitMilliseconds << std::min(failures - 1, 5));
}

// Besides answering, it sets OK to match and restarts the timer for the time left. If the timer
// fires a little early, the call simply waits again for the rest.
bool WindowEnterPassword::waiting() {
  const int64_t left = waitEnds - clock.ticks();
  if (left > 0) {
    ok_but->setEnabled(false);
    waitTimer.start(int(tickClock::toMilliseconds(left)));
    return true;
  }
  ok_but->setEnabled(true);
  return false;
}

bool WindowEnterPassword::checkPassword(userIdentity& identity) {
  return betaStuff::guarded(betaStuff::failWith(false), [&] {
    checking = &identity;
    ok = false;
    password_txt->clear();
    wrong_lbl->hide();
    password_txt->setFocus();
    // Applies a wait left over from an earlier showing before the prompt appears; failures is
    // likewise not reset here.
    waiting();
    exec();
    // No typed password stays in the hidden window.
    password_txt->clear();
    checking = nullptr;
    return ok;
  });
}

void WindowEnterPassword::ok_but_Action() {
  // Does nothing outside a checkPassword call, when checking is null, or while a wait is still
  // running.
  if (!checking || waiting()) return;
  if (!checking->checkPassword(password_txt->text())) {
    password_txt->clear();
    wrong_lbl->show();
    // Counted before the wait is worked out, so the first failure gives 1000 milliseconds and not
    // 0.
    ++failures;
    waitEnds = clock.ticks() + tickClock::fromMilliseconds(waitMilliseconds(failures));
    waiting();
    return;
  }
  failures = 0;
  // Answered: a program that was locked when it last ended asks no more at the next launch.
  checking->setSave(QStringLiteral("onLaunchOnce"), false);
  // checkPassword returns this flag, so it has to be set before accept ends exec.
  ok = true;
  accept();
}

// Leaves ok false, as checkPassword set it, and does not touch failures or waitEnds.
void WindowEnterPassword::cancel_but_Action() { reject(); }

}  // namespace quillet
