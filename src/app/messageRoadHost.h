#pragma once
// What the message road (sending, arrival, notification) needs of the application object besides
// the messenger, which the road is given itself. The application object implements it over its
// stores, node, windows, sounds and hide-and-lock handler; tests implement it with fakes.
//
// Pointers returned are not owned and may be null where said. Event-loop thread only.
#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

namespace quillet {

class XJdestinationList;
class XJmessage;
class WindowARactive;
class WindowAlert;
class arrivalMainWindow;
class preferences;

class messageRoadHost {
 public:
  virtual ~messageRoadHost() = default;

  // --- stores and identity ----------------------------------------------------------------
  // The main settings ("sendSoundActive", "selectAllRecipients", "notifyAlert", ...).
  virtual preferences& mainSettings() = 0;
  // The user's own name as the node knows it.
  virtual QString ownName() = 0;
  // The node's list of known users; null before the node exists.
  virtual XJdestinationList* knownUsers() = 0;

  // --- windows ------------------------------------------------------------------------------
  // The main window; null until the start-up has made it.
  virtual arrivalMainWindow* mainWindow() = 0;
  // Refreshes the row of `id` in the archive window's message list; nothing without the window.
  virtual void refreshArchiveRow(const QString& id) = 0;
  // A new incoming-alert window for the message, not yet brought forward.
  virtual std::shared_ptr<WindowAlert> makeAlertWindow(std::shared_ptr<XJmessage> message) = 0;
  // The open incoming-alert windows, front one first.
  virtual std::vector<WindowAlert*> alertWindowsFrontToBack() = 0;
  // A new window for the active automatic reply `name`, set up and shown.
  virtual std::shared_ptr<WindowARactive> makeAutoReplyWindow(const QString& name) = 0;

  // --- sounds, attention and the hide-and-lock handler ---------------------------------------
  // Starts the send sound ("sendSound" at "sendSoundVolume").
  virtual void playSendSound() = 0;
  // Plays a sound of the sound table; an unknown name or volume 0 plays nothing.
  virtual void playNamedSound(const QString& name, int32_t volume) = 0;
  // The hide-and-lock handler brings the application (and the alert window, when given)
  // forward as its hide state allows.
  virtual void handleNotification(bool open, bool alert, WindowAlert* window) = 0;
  // An alert window is closing: the hide-and-lock handler puts back what the window's showing
  // changed (`answering`: the user answers it in the main window).
  virtual void windowAlertClosing(WindowAlert* window, bool answering) = 0;
  // Whether an attention request is pending (the application's `notify`).
  virtual bool attentionPending() = 0;
  // Makes an attention request for no particular window and keeps it as the pending one.
  virtual void requestAttention() = 0;
  // Lets the pending attention request go, which ends it.
  virtual void letAttentionGo() = 0;

  // --- the application's state ---------------------------------------------------------------
  // True while the start-up runs (`inAppOpen`).
  virtual bool isStartingUp() = 0;
  // True while the application is not the active one (`inBackground`).
  virtual bool isInBackground() = 0;
};

}  // namespace quillet
