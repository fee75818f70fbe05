/*
 * Puts a character check in front of each way text enters a line edit: keys, the paste command,
 * input methods, drops and the middle mouse button. Text that passes goes on to QLineEdit, which
 * does the editing and keeps the history; refused text stops here. The Edit menu is served from a
 * table that pairs a command name with an action and a test for enabling it.
 */
#include "editing/editFieldKeyChecker.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>

#include "core/betaStuff.h"
#include "editing/editMenuItems.h"
#include "editing/qtKeys.h"

namespace quillet {

editFieldKeyChecker::editFieldKeyChecker(QWidget* parent) : QLineEdit(parent) {
  // The built-in context menu has a Paste of its own that would not pass through editPaste().
  setContextMenuPolicy(Qt::NoContextMenu);
}

// The result is turned round: true means that the text was refused and the paste is finished,
// false that the caller should let the line edit paste.
bool editFieldKeyChecker::editPaste() { return !textOk(QGuiApplication::clipboard()->text()); }

namespace {

// The line control's own commands, as the Edit menu's handlers and enabling.
struct lineCommands {
  QLineEdit& line;
  bool editable() const { return !line.isReadOnly(); }
  // False for password-style echo modes, where Cut and Copy stay disabled so that hidden text does
  // not reach the clipboard. Clear does not ask for it.
  bool shown() const { return line.echoMode() == QLineEdit::Normal; }
  bool selection() const { return line.hasSelectedText(); }
  // QLineEdit's commands return nothing, so the comma supplies the true that reports the command
  // as handled.
  bool undo() { return line.undo(), true; }
  bool redo() { return line.redo(), true; }
  bool cut() { return line.cut(), true; }
  bool copy() { return line.copy(), true; }
  bool paste() { return line.paste(), true; }
  // Without a selection del() would remove the character after the cursor, so canClear asks for a
  // selection.
  bool clear() { return line.del(), true; }
  bool selectAll() { return line.selectAll(), true; }
  bool canUndo() const { return line.isUndoAvailable(); }
  bool canRedo() const { return line.isRedoAvailable(); }
  bool canCut() const { return editable() && shown() && selection(); }
  bool canCopy() const { return shown() && selection(); }
  bool canPaste() const { return editable() && qtEditFieldHost().clipboardHasText(); }
  bool canClear() const { return editable() && selection(); }
  bool canSelectAll() const { return !line.text().isEmpty(); }
};

const editMenuItems<lineCommands> lineItems = {
    {"EditUndo", &lineCommands::undo, &lineCommands::canUndo},
    {"EditRedo", &lineCommands::redo, &lineCommands::canRedo},
    {"EditCut", &lineCommands::cut, &lineCommands::canCut},
    {"EditCopy", &lineCommands::copy, &lineCommands::canCopy},
    {"EditPaste", &lineCommands::paste, &lineCommands::canPaste},
    {"EditClear", &lineCommands::clear, &lineCommands::canClear},
    {"EditSelectAll", &lineCommands::selectAll, &lineCommands::canSelectAll},
};

}  // namespace

bool editFieldKeyChecker::hasMenuHandler(const QString& name) const {
  return lineItems.serves(name);
}

bool editFieldKeyChecker::menuHandler(const QString& name) {
  // A refused paste is answered with the beep; an accepted one is the line control's own.
  if (name.compare(QLatin1String("EditPaste"), Qt::CaseInsensitive) == 0 && editPaste())
    return true;
  // A short-lived wrapper around this field; it holds a reference and no state, so one can be made
  // for each call.
  lineCommands commands{*this};
  return lineItems.run(commands, name);
}

void editFieldKeyChecker::EnableMenuItems(const itemLookup& item) {
  lineItems.enable(lineCommands{*this}, item);
}

// The order of the tests matters. Paste is looked for before the Control test, which would
// otherwise hand Ctrl+V to the line edit unchecked. The checker sees what is left after shortcuts
// and the window's keys.
void editFieldKeyChecker::keyPressEvent(QKeyEvent* event) {
  betaStuff::guarded([&] {
    if (event->matches(QKeySequence::Paste)) {
      if (editPaste()) return event->accept();
      return QLineEdit::keyPressEvent(event);
    }
    const QString key = editKeys::fromEvent(*event);
    // Control combinations are commands and not typed characters, so the checker is not asked
    // about them.
    if (event->modifiers() & Qt::ControlModifier) return QLineEdit::keyPressEvent(event);
    // Return, Enter and Escape are the window's (its default and cancel buttons), not characters.
    using editKeys::is;
    if (is(key, editKeys::returnKey) || is(key, editKeys::enter) || is(key, editKeys::escape))
      return QLineEdit::keyPressEvent(event);
    // A key without a string goes straight to the line edit. A refused one is accepted as an event
    // so that it does not pass to the parent widget.
    if (!key.isEmpty() && !textOk(key)) return event->accept();
    QLineEdit::keyPressEvent(event);
  });
}

void editFieldKeyChecker::inputMethodEvent(QInputMethodEvent* event) {
  if (!event->commitString().isEmpty() && !textOk(event->commitString())) {
    // Rebuilds the event with the same composition text and attributes but no committed text. The
    // line edit still follows the state of the input method, and nothing refused is inserted.
    QInputMethodEvent preeditOnly(event->preeditString(), event->attributes());
    return QLineEdit::inputMethodEvent(&preeditOnly);
  }
  QLineEdit::inputMethodEvent(event);
}

void editFieldKeyChecker::dropEvent(QDropEvent* event) {
  betaStuff::guarded([&] {
    // Ignoring the event tells the drag source that the drop was not taken.
    if (event->mimeData() && !textOk(event->mimeData()->text())) return event->ignore();
    QLineEdit::dropEvent(event);
  });
}

// On X11 a middle click pastes the primary selection when the button is released, so that
// clipboard is checked and not the ordinary one. Skipping the base class call is what prevents the
// paste.
void editFieldKeyChecker::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::MiddleButton &&
      !textOk(QGuiApplication::clipboard()->text(QClipboard::Selection))) {
    return event->accept();
  }
  QLineEdit::mouseReleaseEvent(event);
}

}  // namespace quillet
