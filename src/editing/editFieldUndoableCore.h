#pragma once
// The behaviour of the text field with undo, over any text control: key handling, insertion and
// deletion as undoable steps, the clipboard commands, the Edit menu's commands and enabling.
// The widget routes every way text can arrive (keys, input methods, paste, drops, middle-click
// paste) through insertText, so all of it is recorded the same way.
//
// While the field still takes in a long text (its target is busy), every change and selection
// asked of the core waits, in the order asked, and runs once the text is all in: nothing goes in
// the middle of it and nothing is lost.
#include <deque>
#include <functional>
#include <memory>

#include "editing/editFieldHost.h"
#include "editing/editFieldTarget.h"
#include "editing/undoer.h"

namespace quillet {

class editFieldUndoableCore {
 public:
  editFieldUndoableCore(editFieldTarget& field, editFieldHost& host);
  virtual ~editFieldUndoableCore() = default;

  // Events for the owner and subclasses; a missing handler counts as false (not consumed).
  std::function<bool(const QString& key)> keyDown;
  std::function<bool(const QString& key)> commandKey;

  // Hands the field an undo history, possibly shared with other fields.
  void initialize(std::shared_ptr<undoer> history) { myUndoer = std::move(history); }
  undoer& history() { return *myUndoer; }

  // A key from the keyboard; `command` and `shift` tell which modifiers are held. True when the
  // field consumed the key; false leaves it to the text control.
  bool keyDownEvent(const QString& key, bool command, bool shift);
  virtual bool handleKeyDown(const QString& key, bool command);

  // While the field still takes in a long text, or what was asked meanwhile waits to follow it,
  // `op` waits its turn after them and true is returned; otherwise false, and the caller goes on
  // at once. A waiting op that asks for more while the field is busy again goes before the rest.
  bool deferWhileBusy(std::function<void()> op);
  bool waits() const { return field.busy() || (!waiting.empty() && !runningWaiting); }

  // Inserts in place of the selection; typing (forceNew false) extends the newest insertion
  // when the caret stands at its end. A CR LF is one line break, as the field holds it.
  void insertText(const QString& text, bool forceNew);
  // 1 the character before the caret, -1 the one after it, 0 the selection.
  void deleteText(int count);
  // Deletes `count` characters before the caret (count > 0) or -count after it as one new
  // step, or the selection when there is one (a word deleted with Ctrl+Backspace).
  void deleteChars(int count);
  // Replaces the whole text as one undoable step.
  void setText(const QString& text);
  void doSelectAll();
  void doCut();
  void doCopy();
  virtual void doPaste();
  // Selects the word around the character offset `pos` (a contextual click there).
  void highlightWord(int pos);
  bool isActionInProgress() const { return myUndoer->actionInProgress != nullptr; }
  // Called on every change of the control's text: a change that did not come through the
  // undoer makes the recorded steps meaningless, so the history is dropped.
  void textChanged();
  // Drops the history (a masked field whose dialog closes).
  void forgetHistory() { myUndoer->clear(); }

  // The Edit menu: handlers answer whether they handled the command.
  bool editUndo();
  bool editRedo();
  bool editSelectAll();
  bool editCut();
  bool editCopy();
  virtual bool editPaste();
  // Deletes the selection as a step of its own.
  bool editClear();
  bool canUndo() const { return !readOnly && myUndoer->undoAvailable(); }
  bool canRedo() const { return !readOnly && myUndoer->redoAvailable(); }
  bool canCut() const { return !readOnly && !masked && field.selLength() > 0; }
  bool canCopy() const { return !masked && field.selLength() > 0; }
  // The contextual menu offers Paste in every editable field, the Edit menu only when the
  // clipboard holds text.
  bool canPaste() const { return !readOnly; }
  bool canPasteClipboard() const { return canPaste() && host.clipboardHasText(); }
  bool canClear() const { return !readOnly && field.selLength() > 0; }
  bool canSelectAll() const { return true; }

  editFieldTarget& target() { return field; }
  editFieldHost& platform() { return host; }

  bool multiLine = false;
  // The user can neither type, cut, paste, undo nor redo; the program can still set the text.
  bool readOnly = false;
  // A password: never copied or cut.
  bool masked = false;

 private:
  void runWaiting();

  editFieldTarget& field;
  editFieldHost& host;
  std::shared_ptr<undoer> myUndoer;
  std::deque<std::function<void()>> waiting;
  bool runningWaiting = false;
  bool idleAsked = false;
  // How many ops the running waiting op has put before the rest.
  size_t putFirst = 0;
};

}  // namespace quillet
