#pragma once
// The behaviour shared by the date and time fields, whose text is two-character sub-fields
// (starting at 0, 3, 6 and 9) between one-character dividers. Exactly one sub-field, or the
// whole text, is selected; keys move between sub-fields, type into one or step it; there is a
// one-step undo with redo. The core holds the text and selection; the widget shows them.
#include <QString>
#include <cstdint>
#include <functional>

#include "editing/editFieldHost.h"
#include "editing/increaseDecreasable.h"

namespace quillet {

class dateTimeHost : public editFieldHost {
 public:
  virtual void takeFocus() = 0;
  // The text or the selection changed: show them.
  virtual void display() = 0;
};

class dateTimeThingCore : public increaseDecreasable {
 public:
  explicit dateTimeThingCore(dateTimeHost& host) : host(host) {}

  // Events for the owner.
  std::function<void()> moreOpen;
  std::function<void()> valueChanged;

  // The opening sequence: the layout, then the present moment.
  void open();

  const QString& text() const { return text_; }
  int selStart() const { return selStart_; }
  int selLength() const { return selLength_; }
  int selectedField() const { return currentField; }
  double totalSeconds() const { return myTotalSeconds; }
  // Sets the text; every change runs the subclass's check.
  void setText(const QString& s);

  // Keys as one-character strings; true when consumed.
  bool keyDown(const QString& key, bool shift);
  virtual bool handleKeyDown(const QString& key, bool shift);
  // Mouse: the character offset under a press; the tick count at a release.
  bool mouseDown(int charPos);
  void mouseUp(int64_t ticks);
  void gotFocus(bool shift);
  void lostFocus() { hasFocus = false; }

  // 0 to 3 select a sub-field, 5 the whole text; anything else changes nothing.
  void highlightField(int i);
  void replaceText(const QString& s);
  void giveMeFocus() override;

  // The Edit menu.
  bool editUndo();
  bool editRedo();
  bool editPaste();
  bool editCopy();
  bool canUndo() const { return text_ != lastText; }
  bool canPaste() const { return host.clipboardHasText() && currentField == 5; }

  virtual void fillWithSpecifiedInfo(double totalSeconds) = 0;
  virtual void fillWithTodaysInfo() = 0;

 protected:
  virtual void init() = 0;
  virtual void checkText() = 0;
  virtual void doTyping(const QString& key) = 0;
  virtual void formatText() {}
  void textChange();
  // Puts the selection back where the last key or click left it, on the current sub-field.
  void reselect();
  void select(int start, int length);
  int layoutLength() const { return fieldUB == 3 ? 11 : 8; }

  dateTimeHost& host;
  int currentField = 0;
  QString firstDivider;
  bool forceReplace = false;
  QString lastText;
  // Far enough back that the first click is never taken for the second of a double click.
  int64_t mouseUpTime = INT64_MIN / 2;
  double myTotalSeconds = 0;
  int oldSelStart = 0;
  QString oldText;
  QString lastDivider;
  QString undoneText;
  int defaultField = 0;
  int undoneField = 0;
  bool hasFocus = false;
  int lastField = 0;
  int fieldUB = 2;
  bool useSeconds = false;
  bool holdField = false;

 private:
  QString text_;
  int selStart_ = 0;
  int selLength_ = 0;
};

}  // namespace quillet
