/*
 * Builds the plain alert window from its first message and passes what the person does in it to
 * the road. Send, Return in the reply line, Answer and Ignore all go through close(), so
 * closeEvent is the one place that reports the window gone. A shared list of plain pointers holds
 * the front-to-back order: the constructor adds to it, activation reorders it and the destructor
 * removes from it. A closed window stays listed until its deferred deletion, and closedOnce keeps
 * it out of the lookup meanwhile.
 */
#include "app/WindowAlertStandIn.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "app/messageRoad.h"
#include "core/dateUtilities.h"
#include "core/stringUtilities.h"
#include "messages/XJmessage.h"

namespace quillet {

namespace {
// The list does not own its windows; it relies on the destructor to take each one out before its
// pointer goes stale.
std::vector<WindowAlertStandIn*>& zOrder() {
  static std::vector<WindowAlertStandIn*> windows;
  return windows;
}
}  // namespace

std::shared_ptr<WindowAlert> WindowAlertStandIn::make(std::shared_ptr<XJmessage> message,
                                                      messageRoad& road) {
  // The constructor and destructor are private, so make_shared could not be used, and a window
  // ends only through this deleter.
  auto* window = new WindowAlertStandIn(std::move(message), road);
  return std::shared_ptr<WindowAlert>(
      window, [](WindowAlert* w) { static_cast<WindowAlertStandIn*>(w)->deleteLater(); });
}

std::vector<WindowAlert*> WindowAlertStandIn::openWindowsFrontToBack() {
  std::vector<WindowAlert*> open;
  for (WindowAlertStandIn* w : zOrder())
    if (!w->closedOnce) open.push_back(w);
  return open;
}

WindowAlertStandIn::WindowAlertStandIn(std::shared_ptr<XJmessage> m, messageRoad& road)
    : message(std::move(m)), road(road) {
  auto* layout = new QVBoxLayout(this);
  auto* sender = new QLabel(from(), this);
  sender->setTextFormat(Qt::PlainText);  // peer text, never markup
  layout->addWidget(sender);
  conversation = new QPlainTextEdit(this);
  conversation->setReadOnly(true);
  layout->addWidget(conversation);
  reply = new QLineEdit(this);
  layout->addWidget(reply);
  auto* buttons = new QHBoxLayout;
  auto* ignore = new QPushButton(tr("Ignore"), this);
  auto* answer = new QPushButton(tr("Answer"), this);
  auto* send = new QPushButton(tr("Send"), this);
  buttons->addWidget(ignore);
  buttons->addStretch();
  buttons->addWidget(answer);
  buttons->addWidget(send);
  layout->addLayout(buttons);
  connect(ignore, &QPushButton::clicked, this, [this] { close(); });
  connect(answer, &QPushButton::clicked, this, [this] { doAnswer(); });
  connect(send, &QPushButton::clicked, this, [this] { doSend(); });
  connect(reply, &QLineEdit::returnPressed, this, [this] { doSend(); });

  // The first message's id opens the list. message is never replaced, so messageID() keeps giving
  // this id however many messages are added later.
  idList.append(messageID());
  conversation->setPlainText(message->get("text").toString());
  setTitle(message->get("date").toString());
  // A new window counts as frontmost from here on, before it is shown or activated.
  zOrder().insert(zOrder().begin(), this);
}

WindowAlertStandIn::~WindowAlertStandIn() {
  auto& windows = zOrder();
  windows.erase(std::remove(windows.begin(), windows.end(), this), windows.end());
}

QString WindowAlertStandIn::messageID() { return message->get("id").toString(); }
QString WindowAlertStandIn::from() { return message->get("orig").toString(); }

void WindowAlertStandIn::addToConversation(const QString& text) {
  conversation->appendPlainText(text);
}

// The date comes as text holding a number of seconds. The name is read from the first message, so
// a later call changes only the time shown.
void WindowAlertStandIn::setTitle(const QString& date) {
  const double seconds = stringUtilities::val(date);
  setWindowTitle(from() + " — " +
                 QLocale::system().toString(dateUtilities::totalSecondsToDateTime(seconds),
                                            QLocale::ShortFormat));
}

void WindowAlertStandIn::doSend() {
  const QString text = reply->text();
  // An empty line leaves the window open. Only a truly empty one counts: a line of spaces is sent.
  if (text.isEmpty()) return;
  list to;
  to.append(from());
  road.send("alert", text, to, nullptr, messageID(), nullptr, false, nullptr, 0, false);
  reply->clear();
  close();
}

void WindowAlertStandIn::doAnswer() {
  road.answer(message);
  // Set before close(), because closeEvent runs inside that call and hands the flag to the road.
  answering = true;
  close();
}

void WindowAlertStandIn::closeEvent(QCloseEvent* event) {
  QWidget::closeEvent(event);
  if (closedOnce) return;
  // Set before the road is told, so that a further close event, even one raised during that call,
  // does not report the window twice.
  closedOnce = true;
  road.alertClosed(this, answering);  // may let the last reference to this window go
}

void WindowAlertStandIn::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // Qt sends ActivationChange both when a window gains and when it loses activation; only the gain
  // moves it forward.
  if (event->type() == QEvent::ActivationChange && isActiveWindow()) toFront();
}

void WindowAlertStandIn::toFront() {
  auto& windows = zOrder();
  // Taken out first so that it is listed once: with A, B, C in the list, activating C leaves A, B
  // and then gives C, A, B.
  windows.erase(std::remove(windows.begin(), windows.end(), this), windows.end());
  windows.insert(windows.begin(), this);
}

}  // namespace quillet
