#pragma once
// The window that shows that an automatic reply is active, as the application uses it. The user
// may edit the reply text while it is open; closing it ends the automatic reply
// (setAutoReplyActive("")). The program's window is autoReplyActiveWindow; tests use fakes.
// Event-loop thread only.
#include <QString>

namespace quillet {

class WindowARactive {
 public:
  virtual ~WindowARactive() = default;

  // Shows the reply of that name: the title names it, the field holds its stored text.
  virtual void setup(const QString& name) = 0;
  virtual void showWindow() = 0;
  // The reply text as the field holds it now.
  virtual QString replyText() = 0;
};

}  // namespace quillet
