#pragma once
// Stand-in until the name-and-password dialog exists: a plain modal dialog over the identity
// store with the user's name, the password typed twice (never shown: empty fields leave the
// stored password as it is), whether the password lock is used, and when it applies (at launch,
// when hidden, after some minutes without use). OK writes the changes back; turning the lock
// off removes the password.
#include <QDialog>
#include <functional>

class QCheckBox;
class QLineEdit;
class QSpinBox;

namespace quillet {

class userIdentity;

class namePasswordStandIn : public QDialog {
 public:
  // `validName` tells whether a new name may be taken (showing why not).
  namePasswordStandIn(userIdentity& identity, std::function<bool(const QString&)> validName);

  // Shows the dialog modally; true when OK wrote the changes.
  bool init();

 private:
  void accept() override;

  userIdentity& identity;
  std::function<bool(const QString&)> validName;
  QLineEdit* name = nullptr;
  QLineEdit* password = nullptr;
  QLineEdit* again = nullptr;
  QCheckBox* usePassword = nullptr;
  QCheckBox* onLaunch = nullptr;
  QCheckBox* onHiding = nullptr;
  QCheckBox* onInactive = nullptr;
  QSpinBox* passTime = nullptr;
};

}  // namespace quillet
