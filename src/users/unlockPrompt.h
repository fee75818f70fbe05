#pragma once
// The unlock prompt: asks for the lock password modally. Made hidden when the lock first asks for
// it and kept for the rest of the run; the hide-and-lock handler uses it too.
class QWidget;

namespace quillet {

class userIdentity;

class unlockPrompt {
 public:
  virtual ~unlockPrompt() = default;

  // Shows the prompt modally until the user enters the password `identity` accepts (true) or
  // cancels (false). The right password also sets the identity's "onLaunchOnce" false and saves
  // it. The field is empty when it opens and cleared when it closes.
  virtual bool checkPassword(userIdentity& identity) = 0;
  // Whether the prompt is shown now.
  virtual bool Visible() = 0;
  // The prompt's window, for the hide-and-lock handler; null for one without.
  virtual QWidget* widget() { return nullptr; }
};

}  // namespace quillet
