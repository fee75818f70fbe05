/*
 * Keeps the text, the selection and the current sub-field, and turns keys, clicks and focus
 * arrivals into changes of them. A change of text passes through setText, which shows it and runs
 * the subclass's check; that check may set the text again. Undo works from the text saved before a
 * key or paste, and redo from the text that undo replaced. Subclasses supply the layout, the
 * check, the typing and the stepping.
 */
#include "editing/dateTimeThingCore.h"

#include "editing/editKeys.h"

namespace quillet {

using namespace editKeys;

// init() comes first because filling needs the layout. Both saved texts then equal the shown one,
// so a new field has nothing to undo, and the owner is told last, when the field is filled.
void dateTimeThingCore::open() {
  init();
  fillWithTodaysInfo();
  lastText = text_;
  undoneText = text_;
  if (moreOpen) moreOpen();
}

void dateTimeThingCore::setText(const QString& s) {
  if (s == text_) return;  // an unchanged text raises no change, or the check would never end
  text_ = s;
  // Keeps the selection inside a shorter text: start 6 and length 2 in a text of 7 characters
  // become start 6 and length 1.
  selStart_ = qMin(selStart_, int(text_.size()));
  selLength_ = qMin(selLength_, int(text_.size()) - selStart_);
  host.display();
  textChange();
}

void dateTimeThingCore::select(int start, int length) {
  selStart_ = qBound(0, start, int(text_.size()));
  selLength_ = qBound(0, length, int(text_.size()) - selStart_);
  host.display();
}

void dateTimeThingCore::textChange() {
  if (text_.size() > layoutLength()) {
    lastText = oldText;
    replaceText(text_.mid(selStart_, selLength_));
  }
  checkText();
  // Remembers where the change was made, so that undo can return there after the selection has
  // moved on.
  lastField = currentField;
  if (valueChanged) valueChanged();
}

void dateTimeThingCore::reselect() {
  select(oldSelStart, 0);
  highlightField(currentField);
}

// Saves the text before the key acts, which makes one key the unit of undo. A key that merely
// moves the selection leaves the saved text equal to the current one, and so nothing to undo.
bool dateTimeThingCore::keyDown(const QString& key, bool shift) {
  oldSelStart = selStart_;
  lastText = text_;
  return handleKeyDown(key, shift);
}

bool dateTimeThingCore::handleKeyDown(const QString& key, bool shift) {
  // A sub-field is two characters long, so the length tells it from the whole text, in which
  // typing and the left and right keys are refused.
  const bool oneField = selLength_ == 2;
  const bool onLast = currentField == fieldUB;
  const bool onFirst = currentField == 0;
  auto next = [&] { highlightField(onLast ? currentField : currentField + 1); };
  auto previous = [&] { highlightField(onFirst ? currentField : currentField - 1); };
  auto refuse = [&] {
    host.beep();
    return true;
  };
  if (is(key, returnKey)) return false;
  if (is(key, tab)) {
    if (!oneField) return false;
    if (!shift) {
      if (onLast) {
        // Tab leaves the field here; it starts from the first sub-field again.
        currentField = 0;
        return false;
      }
      next();
      return true;
    }
    if (onFirst) return false;
    previous();
    return true;
  }
  // Shift reverses the arrow, so Right or Shift-Left goes forward. At either end the selection
  // stays where it is.
  if (is(key, right) || is(key, left)) {
    if (!oneField) return refuse();
    (is(key, right) != shift) ? next() : previous();
    return true;
  }
  if (is(key, up)) {
    increaseSelectedField();
    return true;
  }
  if (is(key, down)) {
    decreaseSelectedField();
    return true;
  }
  if (key.size() == 1 && QStringLiteral("0123456789AP").contains(key, Qt::CaseInsensitive)) {
    if (!oneField) return refuse();
    doTyping(key);
    highlightField(currentField);
    return true;
  }
  return refuse();
}

void dateTimeThingCore::highlightField(int i) {
  if (i >= 0 && i <= 3) {
    select(3 * i, 2);
  } else if (i == 5) {
    // 11 is the longest layout; select() cuts it to the length of the text, 8 for three
    // sub-fields.
    select(0, 11);
  } else {
    return;
  }
  currentField = i;
}

bool dateTimeThingCore::mouseDown(int charPos) {
  select(charPos, 0);
  // The press may bring the focus with it, and this flag stops gotFocus from jumping to the first
  // or last sub-field.
  holdField = true;
  oldSelStart = selStart_;
  return true;
}

void dateTimeThingCore::mouseUp(int64_t ticks) {
  // Two releases less than 25 ticks apart count as a double click and select everything.
  if (ticks - mouseUpTime < 25) {
    highlightField(5);
  } else {
    // Sub-fields start three characters apart, so offset 5 gives 5 / 3 = 1. The limit keeps an
    // offset at the end of the text on the last sub-field.
    const int field = qMin(oldSelStart / 3, useSeconds ? 3 : 2);
    highlightField(field);
  }
  mouseUpTime = ticks;
  host.takeFocus();
}

void dateTimeThingCore::gotFocus(bool shift) {
  if (holdField) {
    highlightField(currentField);
    holdField = false;  // a later arrival by Tab or Shift-Tab picks the first or last sub-field
  } else if (currentField < 5) {
    highlightField(shift ? fieldUB : 0);
  } else {
    highlightField(5);
  }
  hasFocus = true;
}

void dateTimeThingCore::giveMeFocus() {
  if (hasFocus) return;
  currentField = defaultField;
  // Set before the focus is requested, so that its arrival keeps the default sub-field.
  holdField = true;
  highlightField(currentField);
  host.takeFocus();
}

void dateTimeThingCore::replaceText(const QString& s) {
  if (currentField == 5 || forceReplace) {
    setText(s);
    highlightField(currentField);
    // The permission to replace while a single sub-field is selected lasts for one call.
    forceReplace = false;
  } else {
    setText(oldText);
  }
}

bool dateTimeThingCore::editUndo() {
  forceReplace = true;
  undoneText = text_;
  // Set before the replacement, which selects the current sub-field again once the text is in. The
  // saved text is kept, so a second undo finds nothing to change.
  currentField = lastField;
  replaceText(lastText);
  undoneField = currentField;
  return true;
}

bool dateTimeThingCore::editRedo() {
  forceReplace = true;
  currentField = undoneField;
  replaceText(undoneText);
  return true;
}

bool dateTimeThingCore::editPaste() {
  lastText = text_;
  if (host.clipboardHasText()) replaceText(host.clipboardText());
  return true;
}

bool dateTimeThingCore::editCopy() {
  host.setClipboardText(text_);
  return true;
}

}  // namespace quillet
