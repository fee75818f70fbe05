#include "editing/editFieldUndoableCore.h"

#include "editing/EditFieldDeleteAction.h"
#include "editing/EditFieldInsertAction.h"
#include "editing/editFieldUtils.h"
#include "editing/editKeys.h"

namespace quillet {

using namespace editKeys;

editFieldUndoableCore::editFieldUndoableCore(editFieldTarget& field, editFieldHost& host)
    : field(field), host(host), myUndoer(std::make_shared<undoer>()) {}

bool editFieldUndoableCore::keyDownEvent(const QString& key, bool command, bool shift) {
  if (command && shift) return false;
  return handleKeyDown(key, command);
}

bool editFieldUndoableCore::handleKeyDown(const QString& key, bool command) {
  if (keyDown && keyDown(key)) return true;
  for (char16_t passed : {tab, left, right, up, down, home, end, pageUp, pageDown, enter}) {
    if (is(key, passed)) return false;
  }
  if (command) return commandKey && commandKey(key);
  if (is(key, returnKey) && !multiLine) return false;
  if (readOnly) {
    host.beep();
    return true;
  }
  if (is(key, backspace)) {
    deleteText(1);
  } else if (is(key, forwardDelete)) {
    deleteText(-1);
  } else {
    insertText(key, false);
  }
  return true;
}

void editFieldUndoableCore::insertText(const QString& text, bool forceNew) {
  auto last = myUndoer->getLastAction();
  auto* insertion = dynamic_cast<EditFieldInsertAction*>(last.get());
  if (!forceNew && insertion && insertion->canAppend(field)) {
    myUndoer->extend(last, [insertion, &text] { insertion->append(text); });
    return;
  }
  myUndoer->newAction(std::make_shared<EditFieldInsertAction>(field, text));
}

void editFieldUndoableCore::deleteText(int count) {
  if (field.selLength() > 0 && count != 0) count = 0;
  if (count == 0 && field.selLength() == 0) return;  // nothing selected: nothing to record
  if (count > 0 && field.selStart() == 0) return;
  if (count < 0 && field.selStart() >= field.text().size()) return;
  auto last = myUndoer->getLastAction();
  auto* deletion = dynamic_cast<EditFieldDeleteAction*>(last.get());
  if (count > 0 && deletion && deletion->canAppend(field)) {
    myUndoer->extend(last, [deletion] { deletion->append(); });
    return;
  }
  myUndoer->newAction(std::make_shared<EditFieldDeleteAction>(field, count));
}

void editFieldUndoableCore::deleteChars(int count) {
  if (field.selLength() > 0) return deleteText(0);
  count = qBound(field.selStart() - int(field.text().size()), count, field.selStart());
  if (count == 0) return;
  myUndoer->newAction(std::make_shared<EditFieldDeleteAction>(field, count));
}

void editFieldUndoableCore::setText(const QString& text) {
  field.setSelStart(0);
  field.setSelLength(int(field.text().size()));
  insertText(text, true);
}

void editFieldUndoableCore::doSelectAll() {
  field.setSelStart(0);
  field.setSelLength(int(field.text().size()));
}

void editFieldUndoableCore::doCut() {
  if (readOnly || masked) {
    host.beep();
    return;
  }
  if (field.selLength() == 0) return;
  host.setClipboardText(field.selText());
  deleteText(0);
}

void editFieldUndoableCore::doCopy() {
  if (masked) {
    host.beep();
    return;
  }
  if (field.selLength() > 0) host.setClipboardText(field.selText());
}

void editFieldUndoableCore::doPaste() {
  if (readOnly) {
    host.beep();
    return;
  }
  if (host.clipboardHasText()) insertText(host.clipboardText(), true);
}

void editFieldUndoableCore::highlightWord(int pos) {
  const int start = field.selStart();
  const int length = field.selLength();
  if (length > 0 && start < pos && pos < start + length) return;
  const QString text = field.text();
  if (text.isEmpty()) return;
  int wordStart = qBound(0, pos, int(text.size()));
  int wordLength = 0;
  editFieldUtils::editFieldFindWordPosition(text, wordStart, wordLength);
  field.setSelStart(wordStart);
  field.setSelLength(wordLength);
  field.refresh();
}

void editFieldUndoableCore::textChanged() {
  if (!isActionInProgress()) myUndoer->clear();
}

bool editFieldUndoableCore::editUndo() {
  if (!readOnly) myUndoer->undo();
  return false;
}

bool editFieldUndoableCore::editRedo() {
  if (!readOnly) myUndoer->redo();
  return false;
}

bool editFieldUndoableCore::editSelectAll() {
  doSelectAll();
  return false;
}

bool editFieldUndoableCore::editCut() {
  doCut();
  return true;
}

bool editFieldUndoableCore::editCopy() {
  doCopy();
  return true;
}

bool editFieldUndoableCore::editClear() {
  if (canClear()) deleteText(0);
  return true;
}

bool editFieldUndoableCore::editPaste() {
  doPaste();
  return true;
}

}  // namespace quillet
