#pragma once
// The dialog that sets up a search of the archive: the text to look for, and the two choices
// kept as the settings "findMatchCase" and "findSubjectsOnly", which the search reads when it
// begins. OK stays disabled while the text is empty; on OK only the choices that changed are
// stored, with one save. Main thread only.
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QPushButton>

#include "editing/editFieldUndoable.h"

namespace quillet {

class preferences;

class WindowFind : public QDialog {
 public:
  explicit WindowFind(preferences& prefs, QWidget* parent = nullptr);

  // Shows the dialog with `text` selected and waits; on OK stores the changed choices, puts the
  // entered text into `text` and returns true; on Cancel or the close box changes nothing.
  bool init(QString& text);
  void buttonEnabled();
  void find_txt_TextChange() { buttonEnabled(); }
  void ok_but_Action();
  void cancel_but_Action();

  editFieldUndoable* find_txt = nullptr;
  QCheckBox* match_case_chk = nullptr;
  QCheckBox* subjects_only_chk = nullptr;
  QPushButton* ok_but = nullptr;
  QPushButton* cancel_but = nullptr;
  QLabel* StaticText1 = nullptr;
  bool ok = false;

 private:
  preferences& prefs;
};

}  // namespace quillet
