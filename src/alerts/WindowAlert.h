#pragma once
// An incoming-alert window as the application uses it: the messages of one sender, gathered
// until the user closes it. The application keeps the open ones in its `alerts`, each under the
// identifier of its first message; the window's close takes it out again (messageRoad::
// alertClosed). The program's window is incomingAlertWindow; tests use fakes. Peer text is shown
// as plain text. Event-loop thread only.
#include <QString>
#include <memory>

#include "core/list.h"

class QWidget;

namespace quillet {

class XJmessage;

class WindowAlert {
 public:
  virtual ~WindowAlert() = default;

  // The message it was made for, its identifier and its sender ("orig").
  virtual std::shared_ptr<XJmessage> msg() = 0;
  virtual QString messageID() = 0;
  virtual QString from() = 0;
  // Appends a further message's text to the conversation.
  virtual void addToConversation(const QString& text) = 0;
  // The title from a date given as total seconds in text.
  virtual void setTitle(const QString& date) = 0;
  // The identifiers of the messages it shows, first one first.
  virtual list& ids() = 0;
  // Closes the window as its close box would.
  virtual void closeWindow() = 0;
  // The window itself, for the hide-and-lock handler; null for a window without one.
  virtual QWidget* widget() = 0;
};

}  // namespace quillet
