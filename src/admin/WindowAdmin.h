#pragma once
// The administration window, "Administrative Functions": it pushes one of this peer's settings
// stores to the users chosen in its list, or renames one user who is on by telling every known
// user. It sends nothing itself: both go through the host's control mail, and the receivers
// decide what they accept. It keeps no settings and saves no place.
//
// It belongs to the main window: a tool window beside it, made when the Tools menu's
// "Administration" is chosen and let go when it closes. `closed` tells the main window of a
// close the user made (none at quit). The host and the directory it names must outlive the
// window. Event-loop thread only.
#include <QButtonGroup>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QWidget>
#include <functional>
#include <memory>

#include "core/list.h"

namespace quillet {

class XJdestsListBoxHandler;
class adminHost;
class destsListBox;
class editFieldUndoableKeyChecker;

class WindowAdmin : public QWidget {
  Q_OBJECT

 public:
  WindowAdmin(adminHost& host, QWidget* parent, std::function<void()> closed = {});
  ~WindowAdmin() override;

  // The title entry of the store pop-up and the six stores after it.
  static const QString choices;

  // The handlers, as the controls call them.
  void transmit_but_Action();
  void clear_but_Action();
  void settingsChoice_pop_Change();
  void enableButtons();

  // Refills the store pop-up, with its title entry first (chosen) or without it.
  void setPopUp(bool withTitle);
  // Clears the selection and enables the controls of the present mode.
  void setSelectionThingers();
  // Sets Add to and Replace as the store named `choice` wants them; other texts change nothing.
  void setAddReplace(const QString& choice);
  // The selected users, in row order.
  list getCurrentDestsSelectionAsList() const;
  // The window's key commands: Ctrl+Shift+T (Caps Lock or not) shows the scan timer window.
  // True when the key was one of them.
  bool Event_KeyDown(int key, Qt::KeyboardModifiers modifiers);

  QPushButton* transmit_but;
  QRadioButton* add_rdb;
  QRadioButton* replace_rdb;
  QComboBox* settingsChoice_pop;
  destsListBox* dests_lb;
  QPushButton* clear_but;
  editFieldUndoableKeyChecker* newName_txt;
  QLabel* newName_lbl;
  QRadioButton* settings_rdb;
  QRadioButton* name_rdb;

  list initialValueList;
  std::unique_ptr<XJdestsListBoxHandler> destsHandler;  // null without a directory

 protected:
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void Event_Open();
  bool settingsMode() const { return settings_rdb->isChecked(); }
  bool storeChosen() const;
  void clearAllSelections();
  // Puts the window beside its parent, on the side where the screen has room for it.
  void placeBesideParent();

  adminHost& host;
  std::function<void()> closed;
  QButtonGroup* modeGroup;
  QButtonGroup* GroupBox1;  // Add to and Replace: a radio group apart from the mode
  bool enabling = false;
  bool placed = false;
};

}  // namespace quillet
