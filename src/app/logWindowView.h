#pragma once
// The log window as the application object uses it: the field that shows the log.
#include <QString>

class QWidget;

namespace quillet {

class logView;

class logWindowView {
 public:
  virtual ~logWindowView() = default;

  // The field the logger writes to; it lives as long as the window.
  virtual logView& logField() = 0;
  // Puts `text` into the field at its insertion point (the start-up line).
  virtual void insertText(const QString& text) = 0;
  // The stored log level changed: the window shows the new one.
  virtual void levelChanged() {}
  // The window itself, for the Window menu; null for one without.
  virtual QWidget* widget() { return nullptr; }
};

}  // namespace quillet
