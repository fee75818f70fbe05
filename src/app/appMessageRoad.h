#pragma once
// The message road as the application object runs it: the road itself (messageRoad) and the two
// hosts it and the application's messenger need, answered from the application object's fields.
// The application object makes one once its messenger exists, sets the messenger's `host` to
// this, and its pieces call `road` directly.
//
// Three pieces live in other parts of the shell; until the application object wires them in
// (sounds, the hide-and-lock handler, the attention request), the hooks below do nothing.
// The main window takes arrivals as an arrivalMainWindow; the alert and active-reply windows are
// the alerts library's. Event-loop thread only.
#include <QWidget>
#include <functional>
#include <memory>

#include "app/messageRoad.h"
#include "app/messageRoadHost.h"
#include "app/quilletMessengerHost.h"
#include "app/roadAlertHost.h"

namespace quillet {

class XJmessenger;
class app;
class mainWindowView;
class notification;

class appMessageRoad : public messageRoadHost, public quilletMessengerHost {
 public:
  // `owner` and `messenger` must outlive this.
  appMessageRoad(app& owner, XJmessenger& messenger);
  ~appMessageRoad() override;

  // --- messageRoadHost ------------------------------------------------------------------------
  preferences& mainSettings() override;
  QString ownName() override;
  XJdestinationList* knownUsers() override;
  arrivalMainWindow* mainWindow() override;
  void refreshArchiveRow(const QString& id) override;
  std::shared_ptr<WindowAlert> makeAlertWindow(std::shared_ptr<XJmessage> message) override;
  std::vector<WindowAlert*> alertWindowsFrontToBack() override;
  std::shared_ptr<WindowARactive> makeAutoReplyWindow(const QString& name) override;
  void playSendSound() override;
  void playNamedSound(const QString& name, int32_t volume) override;
  void handleNotification(bool open, bool alert, WindowAlert* window) override;
  void windowAlertClosing(WindowAlert* window, bool answering) override;
  bool attentionPending() override;
  void requestAttention() override;
  void letAttentionGo() override;
  bool isStartingUp() override;
  bool isInBackground() override;

  // --- quilletMessengerHost -------------------------------------------------------------------
  QString arrivalRefusal(XJmessage& message) override;
  void handleMessageArrival(std::shared_ptr<XJmessage> message) override;
  void showReturnedMail(const QString& note) override;
  ZQgroups* groupsStore() override;
  preferencesOrdered* zibBacksStore() override;
  preferencesOrdered* autoRepliesStore() override;

  // --- the pieces wired in by the application object ------------------------------------------
  std::function<void()> sendSound;                               // a new send-sound task
  std::function<void(const QString&, int32_t)> namedSound;       // the sound table
  std::function<void(bool, bool, QWidget*)> hidingNotification;  // handleNotification
  std::function<void(QWidget*, bool)> hidingAlertClosing;        // WindowAlertClosing(w, false, a)
  std::function<std::shared_ptr<notification>()> makeNotification;  // for no window

  messageRoad road;
  // What the incoming-alert windows reach of the application.
  roadAlertHost alertWindows;

 private:
  app& owner;
};

}  // namespace quillet
