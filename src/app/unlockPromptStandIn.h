#pragma once
// Stand-in until the unlock prompt exists: a modal dialog with one password field. OK checks the
// password; the right one clears the identity's "onLaunchOnce" on disk, a wrong one clears the
// field and keeps OK off for a while that doubles with every failure (1 s, at most 30 s). The
// field never copies, cuts or keeps an undo history.
#include <QDialog>

#include "app/unlockPrompt.h"

class QLineEdit;
class QPushButton;

namespace quillet {

class unlockPromptStandIn : public QDialog, public unlockPrompt {
 public:
  unlockPromptStandIn();

  bool checkPassword(userIdentity& identity) override;
  bool Visible() override { return isVisible(); }
  QWidget* widget() override { return this; }

  static constexpr int firstWaitMilliseconds = 1000;
  static constexpr int longestWaitMilliseconds = 30000;

 private:
  void tryPassword();

  QLineEdit* password = nullptr;
  QPushButton* ok = nullptr;
  userIdentity* checking = nullptr;
  int failures = 0;
};

}  // namespace quillet
