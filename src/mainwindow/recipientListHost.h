#pragma once
// What the recipient list needs of the main window around it: the composition's sending and
// buttons, the idle-lock count, and the groups editor. The window implements it. Event-loop
// thread only.
#include <QString>

namespace quillet {

class recipientListHost {
 public:
  virtual ~recipientListHost() = default;

  // Offers a key typed in the list (`command`: with Control) to the composition's keyboard
  // send; true when it sent.
  virtual bool keyboardSendMail(const QString& key, bool command) = 0;
  // Re-evaluates Send, Hang up and the quick-reply buttons after the selection changed.
  virtual void enableOutBoxButtons() = 0;
  // The user did something: the idle-lock count starts again.
  virtual void resetIdleTimer() = 0;
  // Whether Send is enabled now.
  virtual bool sendEnabled() = 0;
  // Sends the composed message, then puts the focus in the composition field.
  virtual void sendAndFocusComposition() = 0;
  // Shows the groups editor, made on first use.
  virtual void showGroupsEditor() = 0;
};

}  // namespace quillet
