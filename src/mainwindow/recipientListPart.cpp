/*
 * Connects recipientList with the main window in both directions. Calls from the window go to the
 * list or its handler, and what the list asks of its host goes back to the window or to the
 * window's own host. The constructor makes the controls, settles which directory to use and builds
 * the list last, because the list keeps references to all of these. Host calls can arrive while
 * the window is still being built, so some answers test a window member for null first.
 */
#include "mainwindow/recipientListPart.h"

#include <QPushButton>

#include "core/preferences.h"
#include "directory/XJdestinationList.h"
#include "editing/editFieldUndoable.h"
#include "editing/typeAhead.h"
#include "mainwindow/WindowMain.h"
#include "mainwindow/ZQdestsListBoxHandler.h"
#include "mainwindow/destsListBox.h"
#include "mainwindow/groupsPopUp.h"
#include "mainwindow/mainWindowHost.h"
#include "mainwindow/recipientList.h"
#include "widgets/bevelPopUp.h"

namespace quillet {

recipientListPart::recipientListPart(WindowMain& window)
    : window(window),
      box(new destsListBox(&window)),
      strip(new typeAhead(&window)),
      button(new bevelPopUp(&window)),
      groups(&window.host.groups()) {
  XJdestinationList* directory = window.host.destinations();
  if (!directory) {
    // The members are declared in the order folder, directory, list. Destruction runs the other
    // way, so the list goes before the directory it refers to, and the folder is removed last.
    ownFolder = std::make_unique<QTemporaryDir>();
    ownDirectory =
        std::make_unique<XJdestinationList>(ownFolder->filePath(QStringLiteral("users")),
                                            ownFolder->filePath(QStringLiteral("deleted")),
                                            ownFolder->filePath(QStringLiteral("notes")), nullptr);
    directory = ownDirectory.get();
  }
  // `list` stays null until this assignment is done, so the host methods below, which the new list
  // may call, work through `window` alone.
  list = std::make_unique<recipientList>(*box, *strip, *button, *directory, *this, groups);
}

recipientListPart::~recipientListPart() = default;

QWidget* recipientListPart::control() { return box; }

void recipientListPart::forgetTyping() { list->forgetTyping(); }

bool recipientListPart::selectGroupByKey(int32_t n) {
  return list->groupsMenu().selectGroupByKey(n);
}

QStringList recipientListPart::selectedNames() {
  QStringList names;
  // The type needs its namespace here because the member `list` hides it.
  const quillet::list selected = list->handler().getCurrentSelectionsAsList(false);
  for (int32_t i = 0; i < selected.len(); ++i) names << selected.get(i).toString();
  return names;
}

bool recipientListPart::anySelected() { return list->handler().getCurrentSelectionCount() > 0; }

void recipientListPart::clearAllSelections() { list->handler().clearAllSelections(); }

// True means that the name has a row, not that the row was selected before.
bool recipientListPart::deselect(const QString& name) {
  const int32_t row = list->handler().getDestRow(name);
  if (row < 0) return false;
  box->setSelected(row, false);
  return true;
}

void recipientListPart::selectDest(const QString& name) { list->handler().selectDest(name); }

void recipientListPart::selectDestsFromString(const QString& names) {
  list->selectDestsFromString(names);
}

void recipientListPart::selectAllDests() { list->selectAllDests(); }

void recipientListPart::setTextStyle(const TextAttributes& style) { list->setDestListStyle(style); }

void recipientListPart::setSortByLastName(bool on) { list->handler().setSortByLastName(on); }

bool recipientListPart::keyboardSendMail(const QString& key, bool command) {
  return window.keyboardSendMail(key, command);
}

void recipientListPart::enableOutBoxButtons() {
  // The list is made before the buttons it enables; until the last of them exists there is
  // nothing to enable.
  if (window.reminder_bvb) window.enableOutBoxButtons();
}

void recipientListPart::resetIdleTimer() { window.host.doResetIdle(); }

// Before the Send button exists the answer is no, so a double click sends nothing.
bool recipientListPart::sendEnabled() { return window.send_but && window.send_but->isEnabled(); }

void recipientListPart::sendAndFocusComposition() {
  window.cmdSendMessage();
  if (window.outBox) window.outBox->setFocus();
}

void recipientListPart::showGroupsEditor() { window.host.editGroups(); }

}  // namespace quillet
