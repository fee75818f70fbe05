/*
 * Two hosts for core tests that record instead of acting: beeps and focus requests are counted,
 * and the clipboard lives in the object, so a test sets it up and reads it back without touching
 * the desktop's. An unset clipboard reports no text, while one holding an empty string reports
 * text.
 */
#pragma once
// For tests: a host that counts beeps and keeps its own clipboard.
#include <optional>

#include "editing/editFieldHost.h"

namespace quillet {

class testEditFieldHost : public editFieldHost {
 public:
  void beep() override { ++beeps; }
  bool clipboardHasText() const override { return clipboard.has_value(); }
  QString clipboardText() const override { return clipboard.value_or(QString()); }
  void setClipboardText(const QString& text) override { clipboard = text; }

  int beeps = 0;
  std::optional<QString> clipboard;
};

}  // namespace quillet

#include "editing/dateTimeThingCore.h"

namespace quillet {

class testDateTimeHost : public dateTimeHost {
 public:
  void beep() override { ++beeps; }
  bool clipboardHasText() const override { return clipboard.has_value(); }
  QString clipboardText() const override { return clipboard.value_or(QString()); }
  void setClipboardText(const QString& text) override { clipboard = text; }
  void takeFocus() override { ++focusRequests; }
  // Does nothing: tests read the field's text directly.
  void display() override {}

  int beeps = 0;
  int focusRequests = 0;
  std::optional<QString> clipboard;
};

}  // namespace quillet
