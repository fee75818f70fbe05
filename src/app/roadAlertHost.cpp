/*
 * Forwards what an alert window asks for to one of three places: messages and window closings go
 * to the road, settings, the own name and the main window come from the host, and two optional
 * stores come from functions called at each request. It keeps no messages itself.
 */
#include "app/roadAlertHost.h"

#include "app/appResources.h"
#include "app/messageRoad.h"
#include "app/messageRoadHost.h"
#include "mainwindow/arrivalMainWindow.h"

namespace quillet {

// The flag is bound by reference, so setAutoDetach changes the caller's own variable. The two
// functions are only stored here, not called.
roadAlertHost::roadAlertHost(messageRoad& theRoad, messageRoadHost& theHost, bool& detach,
                             std::function<preferences*()> states,
                             std::function<preferencesOrdered*()> replies)
    : road(theRoad),
      host(theHost),
      autoDetach(detach),
      winStates(std::move(states)),
      zibBacks(std::move(replies)) {}

preferences& roadAlertHost::mainSettings() { return host.mainSettings(); }

// Null when no function was given or when the function itself returns null, so callers must check
// each time.
preferences* roadAlertHost::windowStates() { return winStates ? winStates() : nullptr; }

preferencesOrdered* roadAlertHost::quickReplies() { return zibBacks ? zibBacks() : nullptr; }

QString roadAlertHost::ownName() { return host.ownName(); }

QPixmap roadAlertHost::picture(const QString& name) { return appResources::pictureNamed(name); }

void roadAlertHost::send(const QString& type, const QString& text, const list& recipients,
                         const QString& inReplyTo) {
  outgoingMessage message{type, text, recipients};
  message.inReplyTo = inReplyTo;
  road.send(message);
}

// Ownership of the later text passes on to the road; the caller's pointer is empty afterwards.
void roadAlertHost::answer(std::shared_ptr<XJmessage> message, std::unique_ptr<textSource> later) {
  road.answer(std::move(message), std::move(later));
}

void roadAlertHost::addMessageToTranscript(std::shared_ptr<XJmessage> message,
                                           std::unique_ptr<textSource> later) {
  road.addToTranscript(std::move(message), std::move(later));
}

void roadAlertHost::addMessageTextToTranscript(const QString& from, const QString& text,
                                               const QString& note, const list& recipients,
                                               double date) {
  // Without a main window the text is dropped silently.
  if (arrivalMainWindow* main = host.mainWindow())
    main->addMessageTextToTranscript(from, text, note, recipients, date);
}

void roadAlertHost::alertClosed(WindowAlert* window, bool answering) {
  road.alertClosed(window, answering);
}

}  // namespace quillet
