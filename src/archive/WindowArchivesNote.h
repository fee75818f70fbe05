#pragma once
// The question before a transcript is archived: a note to file with it, and "Don't show this
// window again". OK is enabled while the note is not empty or the box is ticked. On OK the note
// is handed back, and the setting "showWindowArchivesNote" is set to the inverse of the box (and
// saved) only when it differs. Cancel and Escape change nothing. Main thread only.
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace quillet {

class preferences;

class WindowArchivesNote : public QDialog {
 public:
  explicit WindowArchivesNote(preferences& prefs, QWidget* parent = nullptr);

  // Shows the dialog (a sheet of `parent` when there is one) and waits; true on OK with `note`
  // set to the text typed; false leaves `note` as it was.
  bool init(QString& note);
  void buttonEnabled();
  void ok_but_Action();
  void cancel_but_Action();
  // Closes the dialog as OK does, whatever the note (maybe empty) and the box: nobody is there
  // to finish it. init then returns true with what was typed.
  void answerAsTyped();

  QLabel* StaticText1 = nullptr;
  QLineEdit* note_text = nullptr;
  QCheckBox* dontShow_chk = nullptr;
  QPushButton* cancel_but = nullptr;
  QPushButton* ok_but = nullptr;
  bool ok = false;

 private:
  preferences& prefs;
};

}  // namespace quillet
