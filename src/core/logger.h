#pragma once
#include <QString>

namespace quillet {

// The log window's text field, as the logger sees it.
class logView {
 public:
  virtual ~logView() = default;
  virtual QString text() const = 0;
  virtual void setText(const QString& text) = 0;
};

// The one log of the system.
class logger {
 public:
  int logLevel = 4;
  logView* myEditField = nullptr;  // not owned; null while there is no log window
  QString file;                    // path of the log file; empty means no file

  void log(int level, const QString& category, const QString& text);
};

}  // namespace quillet
