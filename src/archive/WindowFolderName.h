#pragma once
// The dialog that asks for an archive folder's name, new or changed. It changes nothing itself:
// init returns whether the user confirmed a name, and the name. ";" and "|" cannot be typed or
// pasted; OK stays disabled while the name is empty; OK refuses, with a note and the dialog left
// open, a name that another folder has, a built-in folder's name, a command of the folder
// pop-up, the separator "-", or one with ";", "|" or a control character (pasted line ends).
// Main thread only.
#include <QDialog>
#include <QLabel>
#include <QPushButton>

#include "editing/editFieldUndoableKeyChecker.h"

namespace quillet {

class ZQfolders;

class WindowFolderName : public QDialog {
 public:
  explicit WindowFolderName(ZQfolders& folders, QWidget* parent = nullptr);

  // Shows the dialog for `name` (empty for a new folder) and waits; on OK puts the entered text
  // into `name` and returns true; on Cancel leaves it and returns false.
  bool init(QString& name);
  void buttonsEnabled();
  void name_TextChange() { buttonsEnabled(); }
  void name_Open();
  void OK_but_Action();
  void Cancel_but_Action();

  editFieldUndoableKeyChecker* name = nullptr;
  QPushButton* OK_but = nullptr;
  QPushButton* Cancel_but = nullptr;
  QLabel* StaticText1 = nullptr;
  bool ok = false;
  QString orig_name;

 private:
  ZQfolders& folders;
};

}  // namespace quillet
