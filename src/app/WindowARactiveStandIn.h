#pragma once
// Stand-in until the window of the active automatic reply exists: a plain window titled "The $1
// AutoReply is currently active", whose field holds the reply text (the user may change it while
// the reply is active) and whose button ends it. Closing it, by the button or the close box,
// ends the automatic reply (setAutoReplyActive("")).
//
// Made by `make`, which hands out the window with a deleter that deletes it on a later turn of
// the event loop, so that letting it go inside its own close event is safe. Event-loop thread
// only.
#include <QWidget>
#include <memory>

#include "app/WindowARactive.h"

class QPlainTextEdit;

namespace quillet {

class messageRoad;
class preferencesOrdered;

class WindowARactiveStandIn : public QWidget, public WindowARactive {
 public:
  // A window for the reply `name` of `replies`, set up and shown.
  static std::shared_ptr<WindowARactive> make(const QString& name, preferencesOrdered& replies,
                                              messageRoad& road);

  void setup(const QString& name) override;
  void showWindow() override;
  QString replyText() override;

  QPlainTextEdit* reply = nullptr;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  WindowARactiveStandIn(preferencesOrdered& replies, messageRoad& road);

  preferencesOrdered& replies;
  messageRoad& road;
};

}  // namespace quillet
