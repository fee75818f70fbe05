/*
 * Turns keys and edit commands into steps of the undo history, touching the text only through the
 * target. A key runs from keyDownEvent through handleKeyDown to insertText or deleteText, which
 * extend the newest step or record a new one; cut, paste and setText end in the same two.
 * Operations that find the target busy queue themselves through deferWhileBusy, and runWaiting
 * calls them again from their first line once it is idle.
 */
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
  // These go back to the control before the command and read-only tests, so the caret still moves
  // in a read-only field without a beep, and Control with an arrow does not reach commandKey.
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
  // The lambda copies the text, since the caller's string may be gone by the time the queue runs
  // it.
  if (deferWhileBusy([=, this] { insertText(text, forceNew); })) return;
  // The field makes one break of a CR LF: the step holds the text as the field does, so that
  // its undo takes out what it put in.
  const QString put = text.contains(QStringLiteral("\r\n"))
                          ? QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\r"))
                          : text;
  auto last = myUndoer->getLastAction();
  auto* insertion = dynamic_cast<EditFieldInsertAction*>(last.get());
  if (!forceNew && insertion && insertion->canAppend(field)) {
    myUndoer->extend(last, [insertion, &put] { insertion->append(put); });
    return;
  }
  myUndoer->newAction(std::make_shared<EditFieldInsertAction>(field, put));
}

bool editFieldUndoableCore::deferWhileBusy(std::function<void()> op) {
  if (!waits()) return false;
  // With B and C waiting, an operation A that makes the field busy and then asks for X and Y
  // leaves X, Y, B, C: putFirst is 0, then 1, which keeps X before Y.
  if (runningWaiting)
    waiting.insert(waiting.begin() + qsizetype(putFirst++), std::move(op));
  else
    waiting.push_back(std::move(op));
  if (!idleAsked) {
    idleAsked = true;
    field.whenIdle([this] { runWaiting(); });
  }
  return true;
}

void editFieldUndoableCore::runWaiting() {
  idleAsked = false;
  // A target may call back at once, even from inside a running operation; the outer loop then
  // carries on with the queue.
  if (runningWaiting) return;
  runningWaiting = true;
  while (!waiting.empty() && !field.busy()) {
    // Taken off the queue before it runs, because the operation may itself insert into the queue.
    auto op = std::move(waiting.front());
    waiting.pop_front();
    putFirst = 0;
    op();
  }
  runningWaiting = false;
  // The last operation made the field busy again; if it also deferred something, the idle call is
  // already asked for.
  if (!waiting.empty() && !idleAsked) {
    idleAsked = true;
    field.whenIdle([this] { runWaiting(); });
  }
}

void editFieldUndoableCore::deleteText(int count) {
  if (deferWhileBusy([=, this] { deleteText(count); })) return;
  if (field.selLength() > 0 && count != 0) count = 0;
  if (count == 0 && field.selLength() == 0) return;  // nothing selected: nothing to record
  if (count > 0 && field.selStart() == 0) return;
  if (count < 0 && field.selStart() >= field.length()) return;
  auto last = myUndoer->getLastAction();
  auto* deletion = dynamic_cast<EditFieldDeleteAction*>(last.get());
  // Only a backspace without a selection may join the newest deletion: with a selection, count is
  // 0 by now.
  if (count > 0 && deletion && deletion->canAppend(field)) {
    myUndoer->extend(last, [deletion] { deletion->append(); });
    return;
  }
  myUndoer->newAction(std::make_shared<EditFieldDeleteAction>(field, count));
}

void editFieldUndoableCore::deleteChars(int count) {
  if (deferWhileBusy([=, this] { deleteChars(count); })) return;
  if (field.selLength() > 0) return deleteText(0);
  // With the caret at 2 in a text of 10 the range is -8 to 2, so a count of 5 becomes 2.
  count = qBound(field.selStart() - field.length(), count, field.selStart());
  if (count == 0) return;
  myUndoer->newAction(std::make_shared<EditFieldDeleteAction>(field, count));
}

void editFieldUndoableCore::setText(const QString& text) {
  if (deferWhileBusy([=, this] { setText(text); })) return;
  field.setSelStart(0);
  field.setSelLength(field.length());
  insertText(text, true);
}

void editFieldUndoableCore::doSelectAll() {
  if (deferWhileBusy([=, this] { doSelectAll(); })) return;
  field.setSelStart(0);
  field.setSelLength(field.length());
}

void editFieldUndoableCore::doCut() {
  if (deferWhileBusy([=, this] { doCut(); })) return;
  if (readOnly || masked) {
    host.beep();
    return;
  }
  if (field.selLength() == 0) return;
  host.setClipboardText(field.selText());
  deleteText(0);
}

void editFieldUndoableCore::doCopy() {
  if (deferWhileBusy([=, this] { doCopy(); })) return;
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
  // The clipboard is read now even if the insertion has to wait, so a later change of it does not
  // alter what goes in.
  if (host.clipboardHasText()) insertText(host.clipboardText(), true);
}

void editFieldUndoableCore::highlightWord(int pos) {
  if (deferWhileBusy([=, this] { highlightWord(pos); })) return;
  const int start = field.selStart();
  const int length = field.selLength();
  // Strictly inside: with 4 to 9 selected, 6 keeps the selection, while 4 and 9 look for a word
  // anew.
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
  if (deferWhileBusy([=, this] { editUndo(); })) return false;
  if (!readOnly) myUndoer->undo();
  return false;
}

bool editFieldUndoableCore::editRedo() {
  if (deferWhileBusy([=, this] { editRedo(); })) return false;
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
  // Masked text may be cleared, as nothing reaches the clipboard; a read-only field ignores the
  // command without a beep.
  if (canClear()) deleteText(0);
  return true;
}

bool editFieldUndoableCore::editPaste() {
  doPaste();
  return true;
}

}  // namespace quillet
