#pragma once
// Stand-in until the incoming-alert window exists: a plain window that shows the sender and the
// conversation as plain text, with a reply line, Send, Answer and Ignore. It goes down the same
// road as the real window will: a reply is sent as an "alert" to the sender in answer to the
// first message, Answer moves the message into the main window, and closing it takes it out of
// the application's alerts.
//
// The hide-and-lock handler knows it for an alert window (hidingAlertWindow) and places each new
// one below and to the right of the lowest one open.
//
// Made by `make`, which hands out the window with a deleter that deletes it on a later turn of
// the event loop, so that letting the last reference go inside its own close event is safe.
// The open stand-ins are kept in front-to-back order (`openWindowsFrontToBack`), the order in
// which the road looks for the sender's window. Event-loop thread only.
#include <QWidget>
#include <memory>
#include <vector>

#include "app/WindowAlert.h"
#include "app/ZQhidingHandler.h"

class QLineEdit;
class QPlainTextEdit;

namespace quillet {

class messageRoad;

class WindowAlertStandIn : public QWidget, public WindowAlert, public hidingAlertWindow {
 public:
  static std::shared_ptr<WindowAlert> make(std::shared_ptr<XJmessage> message, messageRoad& road);
  // The open stand-ins, the one most recently made or activated first.
  static std::vector<WindowAlert*> openWindowsFrontToBack();

  std::shared_ptr<XJmessage> msg() override { return message; }
  QString messageID() override;
  QString from() override;
  void addToConversation(const QString& text) override;
  void setTitle(const QString& date) override;
  list& ids() override { return idList; }
  void closeWindow() override { close(); }
  QWidget* widget() override { return this; }

  // The reply line's text, sent to the sender; nothing for an empty line.
  void doSend();
  // Moves the message into the main window for an answer and closes.
  void doAnswer();

  QPlainTextEdit* conversation = nullptr;
  QLineEdit* reply = nullptr;

 protected:
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  WindowAlertStandIn(std::shared_ptr<XJmessage> message, messageRoad& road);
  ~WindowAlertStandIn() override;
  void toFront();

  std::shared_ptr<XJmessage> message;
  messageRoad& road;
  list idList;
  bool answering = false;
  bool closedOnce = false;
};

}  // namespace quillet
