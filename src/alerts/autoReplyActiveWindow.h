#pragma once
// The window that shows which automatic reply is active: "The $1 AutoReply is currently active",
// the reply's text (the user may change it for as long as the reply stays active: each automatic
// answer sends the text the field holds at that moment) and "Deactivate AutoReply". Closing it in
// any way (the button, the close box, the closing of all windows at quit) ends the automatic
// reply; minimizing it does not. It is not modal.
//
// It shares its saved state "autoReplies" with the AutoReplies editor, a resizable window, so it
// puts back and records only its place, never its size.
//
// Made by `make`, which hands the window out with a deleter that deletes it on a later turn of
// the event loop, so that letting it go inside its own close event is safe. Event-loop thread
// only.
#include <functional>
#include <memory>

#include "alerts/WindowARactive.h"
#include "widgets/menuHandlingControl.h"
#include "widgets/winStateWindow.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace quillet {

class preferences;
class preferencesOrdered;

class autoReplyActiveWindow : public winStateWindow, public WindowARactive {
 public:
  // A window for the reply `name` of `replies`, its place from `winStates` (none when null), set
  // up and shown. `closed` runs once when the window closes (it ends the automatic reply). The
  // stores must outlive the window.
  static std::shared_ptr<autoReplyActiveWindow> make(const QString& name,
                                                     preferencesOrdered& replies,
                                                     preferences* winStates,
                                                     std::function<void()> closed);

  // WindowARactive
  void setup(const QString& name) override;
  void showWindow() override;
  QString replyText() override;

  // The menu bar while this window is in front: little but hiding, help and quitting.
  static void Event_EnableMenuItems(const menuHandlingControl::itemLookup& item);

  QLabel* titleText = nullptr;
  QLineEdit* reply = nullptr;
  QPushButton* PushButton1 = nullptr;

  static constexpr int designWidth = 466;
  static constexpr int designHeight = 165;

 protected:
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  autoReplyActiveWindow(preferencesOrdered& replies, std::function<void()> closed);

  preferencesOrdered& replies;
  std::function<void()> closed;
};

}  // namespace quillet
