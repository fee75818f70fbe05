#pragma once
// An incoming-alert window as the application uses it: the messages of one sender, gathered
// until the user closes it. The application keeps the open ones in its `alerts`, each under the
// identifier of its first message; the window's close takes it out again (messageRoad::
// alertClosed). The program's window is incomingAlertWindow; tests use fakes. Peer text is shown
// as plain text. Event-loop thread only.
#include <QString>
#include <memory>

#include "core/list.h"
#include "core/textSource.h"

class QWidget;

namespace quillet {

class XJmessage;

// A conversation handed on: the first message, then the later texts after its "text" (null when
// there are none), to be read a piece at a time.
struct alertConversation {
  std::shared_ptr<XJmessage> message;
  std::unique_ptr<textSource> later;
};

class WindowAlert {
 public:
  virtual ~WindowAlert() = default;

  // The conversation as it stands: the window's own copy of the message it was made for and a
  // reader of the later texts that needs nothing of the window (it reads on after the window
  // has closed; its file stays until the reader goes). Asked again, it gives all of it again.
  virtual alertConversation takeConversation() = 0;
  // The received text the window keeps, as UTF-8 bytes: what closing it frees.
  virtual qint64 keptBytes() const = 0;
  // The identifier of the message it was made for and its sender ("orig").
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
