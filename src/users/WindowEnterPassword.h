#pragma once
// The unlock prompt: asks for the lock password at launch, when a locked program is brought back
// and before the name-and-password dialog. Made once at start-up and kept, hidden, for the whole
// run; OK, Cancel and the close box only hide it.
//
// The password is checked when OK is pressed, never while it is typed, so that the enabled OK
// button tells nothing about the text. A wrong one clears the field and keeps OK off for a wait
// that starts at a second and doubles with every further failure up to thirty seconds; the wait
// outlives a Cancel, so dismissing the prompt does not shorten it.
#include <QDialog>
#include <QPixmap>
#include <QTimer>

#include "users/unlockPrompt.h"

class QLabel;
class QPushButton;

namespace quillet {

class passwordField;
class tickClock;

class WindowEnterPassword : public QDialog, public unlockPrompt {
 public:
  // `clock` measures the waits after wrong passwords; it must outlive the prompt.
  explicit WindowEnterPassword(const QPixmap& logo = QPixmap(), const tickClock* clock = nullptr);

  bool checkPassword(userIdentity& identity) override;
  bool Visible() override { return isVisible(); }
  QWidget* widget() override { return this; }

  // How long OK stays off after the given number of failures in a row.
  static int waitMilliseconds(int failures);
  // Whether OK is off for a wait after a wrong password; enables it once the wait is over.
  bool waiting();

  QLabel* Canvas1 = nullptr;
  QLabel* password_lbl = nullptr;
  passwordField* password_txt = nullptr;
  QLabel* wrong_lbl = nullptr;
  QPushButton* ok_but = nullptr;
  QPushButton* cancel_but = nullptr;

  static constexpr int firstWaitMilliseconds = 1000;
  static constexpr int longestWaitMilliseconds = 30000;

 private:
  void ok_but_Action();
  void cancel_but_Action();

  const tickClock& clock;
  userIdentity* checking = nullptr;
  int failures = 0;
  int64_t waitEnds = 0;  // ticks
  QTimer waitTimer;
  bool ok = false;
};

}  // namespace quillet
