#pragma once
// What the headless field behaviours need of the platform around them: the beep and the
// clipboard.
#include <QString>

namespace quillet {

class editFieldHost {
 public:
  virtual ~editFieldHost() = default;
  virtual void beep() = 0;
  virtual bool clipboardHasText() const = 0;
  virtual QString clipboardText() const = 0;
  virtual void setClipboardText(const QString& text) = 0;
};

}  // namespace quillet
