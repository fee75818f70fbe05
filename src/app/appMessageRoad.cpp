/*
 * Answers what the message road and the application's messenger ask of the program by reading the
 * application object's fields at the moment of each call. Arrivals come from the messenger through
 * handleMessageArrival into the road, which calls back here for the main window, alert windows,
 * sounds and attention requests. The start-up fills those fields step by step, so many answers are
 * null until their object is made. Sounds, hiding and attention go through hooks that may be
 * unset.
 */
#include "app/appMessageRoad.h"

#include "alerts/XJautoReplies.h"
#include "alerts/ZQzibBacks.h"
#include "alerts/autoReplyActiveWindow.h"
#include "alerts/incomingAlertWindow.h"
#include "app/Menu.h"
#include "app/app.h"
#include "archive/archiveWindowView.h"
#include "core/ZQprefs.h"
#include "core/userIdentity.h"
#include "directory/XJdestinationList.h"
#include "mainwindow/arrivalMainWindow.h"
#include "mainwindow/mainWindowView.h"
#include "transport/XJnode.h"
#include "users/ZQgroups.h"

namespace quillet {

// The member `owner` is declared last and so is set last: the initializers and lambdas here use
// the parameter of the same name. The lambdas look the stores up on each call because the start-up
// makes winStates and zibBacks only after the messenger.
appMessageRoad::appMessageRoad(app& owner, XJmessenger& messenger)
    : road(*this, messenger,
           messageRoadFields{owner.autoReplyActive, owner.autoReplyActiveWin, owner.alertsToDeliver,
                             owner.bringToFront, owner.alerts, owner.autoDetach}),
      alertWindows(
          road, *this, owner.autoDetach, [&owner] { return owner.winStates.get(); },
          [&owner]() -> preferencesOrdered* { return owner.zibBacks.get(); }),
      owner(owner) {
  alertWindows.conversationFiles = [&owner] { return owner.newAlertConversationFile(); };
}

appMessageRoad::~appMessageRoad() = default;

// Dereferenced unchecked: prefs must exist before the road asks, and the start-up makes it before
// the messenger.
preferences& appMessageRoad::mainSettings() { return *owner.prefs; }

// The running node's name wins over the stored one; with neither node nor identity the name is
// empty.
QString appMessageRoad::ownName() {
  if (owner.node) return owner.node->myname;
  return owner.identity ? owner.identity->get("name").toString() : QString();
}

XJdestinationList* appMessageRoad::knownUsers() {
  return owner.node ? owner.node->destinations.get() : nullptr;
}

arrivalMainWindow* appMessageRoad::mainWindow() {
  // Every main window takes arrivals; until one exists they wait.
  return dynamic_cast<arrivalMainWindow*>(owner.theMainWin.get());
}

void appMessageRoad::refreshArchiveRow(const QString& id) {
  if (owner.theArchivesWin) owner.theArchivesWin->updateMessage(id);
}

std::shared_ptr<WindowAlert> appMessageRoad::makeAlertWindow(std::shared_ptr<XJmessage> message) {
  if (!message) return nullptr;
  auto window = incomingAlertWindow::make(*message, alertWindows);
  Menu::instance().giveActionsTo(window.get());
  return window;
}

std::vector<WindowAlert*> appMessageRoad::alertWindowsFrontToBack() {
  return incomingAlertWindow::openWindowsFrontToBack();
}

// Null when the start-up has not made the reply store yet. The close callback holds `this`, so the
// window must not close after this object is gone.
std::shared_ptr<WindowARactive> appMessageRoad::makeAutoReplyWindow(const QString& name) {
  if (!owner.autoReplies) return nullptr;
  // Its close, in any way, ends the automatic reply.
  auto window = autoReplyActiveWindow::make(name, *owner.autoReplies, owner.winStates.get(),
                                            [this] { road.setAutoReplyActive(QString()); });
  Menu& bar = Menu::instance();
  bar.giveActionsTo(window.get());
  bar.setEnabler(window.get(), [&bar] {
    autoReplyActiveWindow::Event_EnableMenuItems(
        [&bar](const QString& name) { return bar.item(name); });
  });
  return window;
}

void appMessageRoad::playSendSound() {
  if (sendSound) sendSound();
}

void appMessageRoad::playNamedSound(const QString& name, int32_t volume) {
  if (namedSound) namedSound(name, volume);
}

// With no hook set, `open` and `alert` are ignored, and a null window does nothing.
void appMessageRoad::handleNotification(bool open, bool alert, WindowAlert* window) {
  QWidget* widget = window ? window->widget() : nullptr;
  if (hidingNotification) {
    hidingNotification(open, alert, widget);
  } else if (widget) {
    // Without the hide-and-lock handler the alert at least shows.
    widget->show();
    widget->raise();
  }
}

void appMessageRoad::windowAlertClosing(WindowAlert* window, bool answering) {
  if (hidingAlertClosing) hidingAlertClosing(window ? window->widget() : nullptr, answering);
}

// The notification object is itself the state: pending while held, and still not pending after a
// request when makeNotification is unset.
bool appMessageRoad::attentionPending() { return owner.notify != nullptr; }

void appMessageRoad::requestAttention() {
  if (makeNotification) owner.notify = makeNotification();
}

void appMessageRoad::letAttentionGo() { owner.notify.reset(); }

// The start-up clears this flag before it has the road deliver held alerts.
bool appMessageRoad::isStartingUp() { return owner.inAppOpen; }
bool appMessageRoad::isInBackground() { return owner.inBackground; }

QString appMessageRoad::arrivalRefusal(XJmessage& message) { return road.refusalOf(message); }

void appMessageRoad::handleMessageArrival(std::shared_ptr<XJmessage> message) {
  road.handleMessageArrival(std::move(message));
}

void appMessageRoad::showReturnedMail(const QString& note) { road.queueReturnedNote(note); }

// These three are null early in the start-up, since the messenger is made before the stores.
ZQgroups* appMessageRoad::groupsStore() { return owner.groups.get(); }
preferencesOrdered* appMessageRoad::zibBacksStore() { return owner.zibBacks.get(); }
preferencesOrdered* appMessageRoad::autoRepliesStore() { return owner.autoReplies.get(); }

}  // namespace quillet
