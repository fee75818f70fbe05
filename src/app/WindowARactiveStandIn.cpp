/*
 * Shows the text of one automatic reply in an editable field while that reply is active. make()
 * builds, fills and shows the window; the button and the close box both end in closeEvent(), which
 * tells the message road that no reply is active.
 */
#include "app/WindowARactiveStandIn.h"

#include <QCloseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QVBoxLayout>

#include "app/messageRoad.h"
#include "core/preferencesOrdered.h"

namespace quillet {

std::shared_ptr<WindowARactive> WindowARactiveStandIn::make(const QString& name,
                                                            preferencesOrdered& replies,
                                                            messageRoad& road) {
  auto* window = new WindowARactiveStandIn(replies, road);
  window->setup(name);
  window->showWindow();
  // The window has no parent, so the shared pointer alone owns it. The cast is needed to reach
  // deleteLater() from a WindowARactive pointer.
  return std::shared_ptr<WindowARactive>(
      window, [](WindowARactive* w) { static_cast<WindowARactiveStandIn*>(w)->deleteLater(); });
}

WindowARactiveStandIn::WindowARactiveStandIn(preferencesOrdered& replies, messageRoad& road)
    : replies(replies), road(road) {
  auto* layout = new QVBoxLayout(this);
  reply = new QPlainTextEdit(this);
  layout->addWidget(reply);
  auto* stop = new QPushButton(tr("Stop AutoReply"), this);
  layout->addWidget(stop, 0, Qt::AlignRight);
  connect(stop, &QPushButton::clicked, this, [this] { close(); });
}

void WindowARactiveStandIn::setup(const QString& name) {
  setWindowTitle(QStringLiteral("The $1 AutoReply is currently active").replace("$1", name));
  reply->setPlainText(replies.get(name).toString());
  reply->moveCursor(QTextCursor::End);
}

void WindowARactiveStandIn::showWindow() {
  show();
  raise();
}

QString WindowARactiveStandIn::replyText() { return reply->toPlainText(); }

void WindowARactiveStandIn::closeEvent(QCloseEvent* event) {
  // The base class handles the event first, because the call after it may drop the last owner of
  // this window.
  QWidget::closeEvent(event);
  road.setAutoReplyActive(QString());  // lets this window go
}

}  // namespace quillet
