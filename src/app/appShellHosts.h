#pragma once
// The application object as the shell's pieces see it: the menu handlers, the quit sequence, the
// hide-and-lock handler, the idle lock, the wake-from-sleep detector and the sound table each
// reach it through an interface of their own, and this one object answers all of them from the
// application object's fields. The application object makes it in its constructor and keeps it
// for the whole run. Event-loop thread only.
#include <QPointer>
#include <functional>
#include <memory>

#include "admin/networkingHost.h"
#include "app/SleepHandlerTimer.h"
#include "app/ZQhidingHandler.h"
#include "app/appMenuHandlers.h"
#include "app/idleLockHost.h"
#include "app/quitSequence.h"
#include "app/sleepHost.h"
#include "app/soundsHost.h"
#include "users/usersWindowHost.h"

namespace quillet {

class app;
class appPrefsWindowHost;
class windowNetworking;

class appShellHosts : public appMenuHost,
                      public quitHost,
                      public hidingHost,
                      public idleLockHost,
                      public sleepHost,
                      public soundsHost,
                      public usersWindowHost,
                      public networkingHost {
 public:
  // `owner` must outlive this.
  explicit appShellHosts(app& owner);
  ~appShellHosts() override;

  // Runs after OK in the quick-reply editor: the main window rebuilds its row of quick-reply
  // buttons from the store (open alert windows keep theirs). The main window sets it.
  std::function<void()> quickRepliesEdited;
  // Runs the scan address list for the networking window.
  scanListEditor editScanList;

  // --- appMenuHost ----------------------------------------------------------------------------
  bool passwordPromptExists() override;
  bool passwordPromptVisible() override;
  bool hasAutoReplies() override;
  QString autoReplyActive() override;
  void inactivePasswordTimerDoReset() override;
  void inactivePasswordTimerUpdate() override;
  ZQhidingHandler* myHidingHandler() override;
  bool usePassword() override;
  void setUsePassword(bool on) override;
  bool identityUsePassword() override;
  QString identityPassword() override;
  bool quitting() override;
  bool quitRequest(bool skipOptions) override;
  int32_t currentPrefGroup() override;
  preferences& prefs() override;
  preferences& winStates() override;
  QWidget* theMainWin() override;
  int32_t destinationCount() override;
  void showPreferences(int32_t tab) override;
  void showAbout() override;
  void showNetworking() override;
  void showGroups() override;
  QWidget* makeGroupsWindow() override;
  QWidget* WindowUsers() override;
  std::unique_ptr<preferencesOrderedHandler> makeZibBacksHandler() override;
  std::unique_ptr<preferencesOrderedHandler> makeAutoRepliesHandler() override;
  bool needPasswordNotice() override;
  bool checkPassword(const QString& password) override;
  bool editNamePassword() override;
  QString shortVersion() override;

  // --- quitHost -------------------------------------------------------------------------------
  bool userCancelled() override;
  bool inBackground() override;
  bool archiveOnHangup() override;
  int32_t quitOptions() override;
  bool useUDPscan() override;
  void showPendingArrivals() override;
  void cmdTranscriptArchive(bool atQuit, bool askNote) override;
  void archiveTranscriptThen(bool atQuit, bool askNote, archiveDone done) override;
  void stopAsking() override;
  void setClosing(bool on) override;
  bool attachWellVisible() override;
  bool receivedAttachmentsKept() override;
  int32_t askQuitOptions() override;
  void setQuitting() override;
  void abortScan() override;
  void makeWaitingDeletionMails() override;
  bool hasNode() override;
  void sendGoodBye(bool useUDP) override;
  int32_t sendQueueCount() override;
  void clearSendQueue(int32_t batch) override;
  void closeNode() override;
  void closeServer() override;
  void stopDetacher() override;
  bool waitForDetacher(int32_t ms) override;
  QString attachmentsFolder() override;
  std::optional<QStringList> bundlesStillToDeliver() override;
  void endProgram() override;
  void closeWindows() override;
  void removeTranscriptOutOfView() override;
  bool keepTranscriptForNextStart() override;
  void removeAlertConversations() override;

  // --- hidingHost -----------------------------------------------------------------------------
  bool onHiding() override;
  void setOnLaunchOnce() override;
  void closeAllAlerts(bool moveToTranscript) override;
  void quitFromTray() override;
  QWidget* passwordPromptWindow() override;
  void unlocked() override;

  // --- idleLockHost ---------------------------------------------------------------------------
  void doInactivePasswordTimerAction() override;

  // --- sleepHost ------------------------------------------------------------------------------
  void serverClose() override;
  void serverStartListening() override;
  void setStartBonjourAfterScan(bool on) override;
  void scanNetwork() override;

  // --- soundsHost -----------------------------------------------------------------------------
  void fillDefaultSoundList(sounds& table) override;

  // --- usersWindowHost ------------------------------------------------------------------------
  XJdestinationList* destinations() override;
  QString myName() override;
  bool amServer() override;
  bool sortLast() override;
  void sendControlMailToAllDeleteName(const list& names) override;

  // --- networkingHost (winStates as above) ------------------------------------------------------
  ZQnetworking& networking() override;
  bool serverInMySubnet() override;
  bool noBonjour() override;

  // The networking window while it is open (null otherwise).
  windowNetworking* openNetworkingWindow() const;

  // Notes what the attachments folder holds at start-up besides the bundles of mail still to
  // deliver: received attachments that a quit by signal kept. Called once the messenger exists.
  void noteAttachmentsAtStart();

 private:
  app& owner;
  // What the preferences window asks of the application.
  std::unique_ptr<appPrefsWindowHost> prefsHost;
  QPointer<QWidget> theWindowUsers;  // the one users window, while it is open
  // The one networking window; a closed one is replaced by the next Networking command.
  std::unique_ptr<windowNetworking> networkingWin;
  QStringList keptAttachments;  // paths noted by noteAttachmentsAtStart
};

}  // namespace quillet
