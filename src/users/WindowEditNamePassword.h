#pragma once
// "Edit Name and Password": the user's name, whether the password lock is used, the password
// (typed twice) and when the lock applies (at launch, when hidden, after some minutes without
// use). It edits the identity store and nothing else.
//
// The lock password never shows and never stands anywhere in the clear: both fields open empty
// whatever is stored; left empty they keep the stored password; a new one goes to the store only
// as its Argon2id string; choosing not to use a password removes the stored one. The fields
// offer no copy, cut or undo.
#include <QDialog>
#include <functional>

#include "core/aHash.h"

class QCheckBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace quillet {

class nameField;
class passwordField;
class userIdentity;

class WindowEditNamePassword : public QDialog {
 public:
  // `validName` is asked about a new name once it keeps the name rule (whether another user has
  // it, say) and shows why when it refuses; empty takes every such name.
  explicit WindowEditNamePassword(std::function<bool(const QString&)> validName = {},
                                  QWidget* parent = nullptr);

  // Fills the dialog from `identity`, shows it modally and, after OK, writes the changes back
  // with one save. True when OK was pressed.
  bool init(userIdentity& identity);

  void setState();

  nameField* userName_txt = nullptr;
  QRadioButton* dontUse_rdb = nullptr;
  QRadioButton* use_rdb = nullptr;
  QCheckBox* onLaunch_chk = nullptr;
  QCheckBox* onInactive_chk = nullptr;
  QLineEdit* min_box = nullptr;
  passwordField* password1_txt = nullptr;
  passwordField* password2_txt = nullptr;
  QLabel* password2_lbl = nullptr;
  QLabel* password1_lbl = nullptr;
  QLabel* userName_lbl = nullptr;
  QLabel* min_lbl = nullptr;
  QCheckBox* onHiding_chk = nullptr;
  QPushButton* OK_but = nullptr;
  QPushButton* cancel_but = nullptr;

 protected:
  // Escape is no way out of this dialog: a stray key must not drop a password typed twice.
  void keyPressEvent(QKeyEvent* event) override;

  void buttonEnable();
  void OK_but_Action();

  bool initializing = false;
  QString oldUserName;
  bool ok = false;
  bool passwordStored = false;
  aHash changes;

 private:
  void writeBack(userIdentity& identity);

  std::function<bool(const QString&)> validName;
};

}  // namespace quillet
