#pragma once
// The application object: the one object that builds the running system at start-up (Event_Open,
// in a fixed order: settings, log, identity (the unlock prompt when asked at launch), networking
// settings, node, server, messenger, the other stores, sounds, windows, menus, the hide-and-lock
// handler, the timers; the windows most runs never open wait until first needed), owns all of it
// for the whole run, receives the program's application events (activate, deactivate, open
// document, unhandled exception), holds the menu handlers, and is the client through which the
// settings stores, the messenger and the node report.
//
// What it needs of the desktop, the clock and the windows it does not own the code of comes
// through an appPlatform, so that tests run the start-up and every reaction with fakes and only
// loopback networking.
//
// Event-loop thread only. One instance per process; `instance()` finds it for the code that the
// Parts let reach "the application".
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <vector>

#include "core/list.h"
#include "core/prefsClient.h"
#include "messaging/XJmessengerClient.h"
#include "transport/XJnodeClient.h"
#include "transport/scanRequester.h"

namespace quillet {

class appMenuHandlers;
class heldQuestions;
class keptTranscripts;
class appMessageRoad;
class appPlatform;
class appScanHost;
class appScanWindowsHost;
class appMainWindowHost;
class appShellHosts;
class archiveHost;
class archiveWindowView;
class messageListMessenger;
class autoMailDeleter;
class inactivePasswordTimer;
class logBacklog;
class logger;
class logWindowView;
class mainWindowView;
class MoviePlayer;
class myFactory;
class notification;
class preferences;
class QuilletMessenger;
class quitSequence;
class randomGetter;
class scanStarter;
class scanTimer;
class SleepHandler;
class soundOpener;
class sounds;
class SpellInitializeThread;
class storageFolder;
class unlockPrompt;
class userIdentity;
class WindowAlert;
class WindowArchives;
class WindowARactive;
class XJautoReplies;
class XJenvelope;
class XJmessage;
class XJnode;
class XJserver;
class ZQfolders;
class ZQgroups;
class ZQhidingHandler;
class ZQnetworking;
class ZQprefs;
class ZQzibBacks;
namespace addedMenuItemStuff {
class hidingWindowTargets;
}  // namespace addedMenuItemStuff

class app : public QObject, public prefsClient, public XJmessengerClient, public XJnodeClient {
 public:
  // The fields as a new application object has them; nothing is made before Event_Open.
  // `platform` (not owned) must outlive the object.
  explicit app(appPlatform& platform);
  ~app() override;
  app(const app&) = delete;
  app& operator=(const app&) = delete;

  // The one application object, or null before it is made and after it is gone.
  static app* instance();

  // ==== events =================================================================================
  // An exception that no handler caught, of whatever kind: reported as every bug is (logged with
  // its own text, shown in the internal-error window, the program ended), so answers true.
  bool Event_UnhandledException(const std::exception& error);
  void Event_Activate();
  // The start-up. Returns false when it ended early (another copy runs, the name dialog or the
  // unlock prompt was cancelled): a quit has then been requested and nothing listens.
  bool Event_Open();
  void Event_Deactivate();
  // A file to attach, opened from outside; held until the main window exists.
  void Event_OpenDocument(const QString& item);

  // ==== prefsClient ============================================================================
  void prefChanged(const QString& key, const variant& newValue, const variant& oldValue) override;

  bool validateName(const QString& name, bool showAlerts);

  // ==== messenger client =======================================================================
  void XJmessengerClientNewMessage(std::shared_ptr<XJmessage> message,
                                   std::shared_ptr<XJenvelope> envelope) override;
  void XJmessengerClientFolderChanged(int32_t folderID) override;
  void XJmessengerClientMessageChanged(std::shared_ptr<XJenvelope> envelope) override;
  void XJmessengerClientMessageAddedToFolder(std::shared_ptr<XJenvelope> envelope) override;
  void XJmessengerClientMessageDeletedFromFolder(const QString& messageID,
                                                 int32_t folderID) override;
  bool XJmessengerClientCancelAutoDelete(const QStringList& messageIDs) override;
  // The first automatic deletion's question, while it is due: true to go ahead. No opens the
  // preferences at the Archive tab.
  bool askFirstAutoDelete();
  void XJmessengerClientNetworkScanFinished() override;
  void XJmessengerClientNetworkScanStarting() override;
  void XJmessengerClientChangingMessageStatus(std::shared_ptr<XJenvelope> envelope,
                                              const QString& status) override;

  // ==== folders ================================================================================
  // "Quillet 5" in the user's data folder, resolved (and on the first run made or imported) once.
  QString getFolderStorage();
  // The file in the data folder where the main window's transcript keeps its text out of view
  // past its bound, set by the start-up; the transcript makes it when needed. Removed (with the
  // name of its peer beside it) at the quit, unless the quit's archive could not be stored: then
  // it stays, and the next start sets it aside and archives it (keptFiles), as it does with one
  // a crash left.
  QString transcriptOutOfViewFile;
  void removeTranscriptOutOfView();
  // Where each open alert window keeps its conversation past its bound: a file of the data folder
  // named by this and a number, made by the window when needed and removed when it closes. All
  // of them are removed at the quit; those a crash left are archived by the next start.
  QString alertConversationPrefix;
  // A name of that kind that nothing holds now; empty before the start-up set the prefix.
  QString newAlertConversationFile();
  void removeAlertConversations();
  // Received text an earlier run left: set aside at the start, archived once the main window
  // exists.
  std::unique_ptr<keptTranscripts> keptFiles;
  void archiveKeptTranscripts();
  // Starts loading the spelling dictionaries once (a later call starts nothing more); `done`
  // hears, after "autoSpell" has been announced, whether any dictionary word was loaded (at
  // once when the load is over).
  void startSpellInitialize(std::function<void(bool hasWords)> done = {});

  // ==== messages (the rest is the message road's, `road`) ====================================
  // Deletes old sent mail and trash as the setting "trashOptions" says.
  void autoDeleteOldMail();

  // ==== quitting (the quit itself is the quit sequence's, `quitter`) ===========================
  bool quitting() const;
  void setQuitting(bool on);

  // ==== node client ============================================================================
  std::shared_ptr<XJencryption> XJnodeClientMakeCrypter(const QString& type,
                                                        QString& error) override;

  // ==== other operations =======================================================================
  void doActivate();

  // ==== fields, in the order of the application's record =====================================
  std::unique_ptr<ZQprefs> prefs;
  std::shared_ptr<sounds> soundList;
  std::unique_ptr<myFactory> serialFactory;
  std::unique_ptr<preferences> winStates;
  std::unique_ptr<mainWindowView> theMainWin;  // null until the start-up makes it
  std::unique_ptr<userIdentity> identity;
  std::unique_ptr<ZQnetworking> networking;
  std::unique_ptr<ZQgroups> groups;
  std::unique_ptr<ZQfolders> folders;
  std::unique_ptr<XJnode> node;
  bool inAppOpen = false;
  std::unique_ptr<logger> theLog;
  std::unique_ptr<XJserver> server;
  std::shared_ptr<QuilletMessenger> messenger;  // the application's messenger
  std::unique_ptr<logWindowView> theLogWin;     // null until first needed (logWindow)
  // What the log window will show, while it is not made; null once it is.
  std::unique_ptr<logBacklog> logHeld;
  std::shared_ptr<notification> notify;  // the pending attention request; null when none
  bool inBackground = false;
  std::unique_ptr<ZQzibBacks> zibBacks;
  int32_t currentPrefGroup = 0;
  std::shared_ptr<SleepHandler> sleeper;
  std::unique_ptr<archiveWindowView> theArchivesWin;  // null until first needed (archivesWindow)
  // The message text style changed while there was no archive window: it gets it when made.
  bool archiveTextStyleChanged = false;
  // What the archive window is made over; they outlive it.
  std::unique_ptr<archiveHost> archiveSide;
  std::unique_ptr<messageListMessenger> archiveStores;
  std::unique_ptr<XJautoReplies> autoReplies;
  QString autoReplyActive;
  std::shared_ptr<WindowARactive> autoReplyActiveWin;
  bool autoDetach = false;
  std::unique_ptr<randomGetter> myRandomGetter;
  std::shared_ptr<inactivePasswordTimer> myInactivePasswordTimer;
  std::shared_ptr<ZQhidingHandler> myHidingHandler;
  std::unique_ptr<unlockPrompt> theWindowEnterPassword;  // null until first needed
  // What the program asks on its own waits here while it is locked.
  std::unique_ptr<heldQuestions> questions;
  bool usePassword = false;
  std::vector<std::shared_ptr<XJmessage>> alertsToDeliver;
  QStringList attachmentsToAdd;
  bool bringToFront = false;
  bool userCancelled = false;
  bool imported = false;
  std::unique_ptr<scanTimer> myScanTimer;
  // What the scan address list and the scan timer window reach of this object.
  std::unique_ptr<appScanWindowsHost> scanWindowsSide;
  std::unique_ptr<scanStarter> myScanStarter;
  std::unique_ptr<autoMailDeleter> myAutoMailDeleteTimer;
  // Loads the spelling dictionaries once at start-up, then announces "autoSpell".
  std::unique_ptr<SpellInitializeThread> spit;
  std::vector<std::function<void(bool hasWords)>> spellInitializeDone;
  QHash<QString, std::shared_ptr<WindowAlert>> alerts;  // open alert windows by message id
  bool startBonjourAfterScan = false;

  // The pieces that carry out the operations above, and the way each reaches this object. The
  // list editors and the groups window are the menu handlers' (editZibBacksWin,
  // editAutoRepliesWin, theWindowGroups); the quit timer is the quit sequence's.
  std::unique_ptr<appShellHosts> hosts;
  std::unique_ptr<appMainWindowHost> mainHost;
  // The message road: made with the messenger, which it sends through; null before that.
  std::unique_ptr<appMessageRoad> road;
  // The menu bar's handlers, which the bar and the shell's hosts call directly.
  std::unique_ptr<appMenuHandlers> menuHandlers;
  std::unique_ptr<quitSequence> quitter;
  std::unique_ptr<storageFolder> folderStore;
  std::unique_ptr<MoviePlayer> mySoundMoviePlayer;
  std::unique_ptr<soundOpener> soundFiles;
  std::unique_ptr<addedMenuItemStuff::hidingWindowTargets> windowTargets;

  // A later launch of the program handed over `files` and asked this copy to show itself.
  void showRequested(const QStringList& files);
  // Shows the scan timer window (the administration window's Ctrl+Shift+T).
  void showScanTimer();

  // ==== windows made when first needed ========================================================
  // Most runs never open the log or the archive window nor meet the lock, so these are made
  // the first time something asks for them (the Window menu, the lock, a window stored as shown
  // at the last quit) rather than at every start. Each gives null before the start-up has made
  // what it is made over.
  // The log window, holding everything the log window made at start-up would hold by now.
  logWindowView* logWindow();
  // The archive window, showing "In", styled and wired to the menu bar as at start-up.
  archiveWindowView* archivesWindow();
  // The unlock prompt; the hide-and-lock handler hears of it when it is made.
  unlockPrompt* passwordPrompt();
  // Whether the start-up has come as far as the lock: the menus stay disabled before.
  bool lockReady = false;

 private:
  // --- start-up pieces (appOpen.cpp) ------------------------------------------------------------
  bool runOpen();
  bool anotherCopyRuns();
  bool passwordAtLaunch();
  void makeNodeAndServer(const QString& dataFolder);
  void wireArchiveMenus(WindowArchives& archives);
  // Whether the window state `name` says the window was shown at the last quit.
  bool storedVisible(const QString& name) const;
  void registerPrefs();
  void hiddenStartAtLogin();
  QString startupLine() const;
  // Stored files that could not be read or written: each told in a window and in the log.
  void reportStoreTrouble();
  // Records a failed save when nothing can be written in `folder`.
  static void checkStorageWritable(const QString& folder);

  // --- where the application meets the messaging engine and the other shell pieces
  // (appWiring.cpp) -----------------------------------------------------------------------------
  void makeMessenger(bool rebuild, const QString& dataFolder);
  void setMessengerRouting(const QString& text);
  void setMessengerDirectToServer(bool on);
  void setMessengerMaxHops(int32_t hops);
  void changeOwnName(const QString& oldName, const QString& newName);
  void scanNetwork();
  void startBonjourNow();
  void makeIdleLockTimer();
  void updateIdleLockTimer();
  void makeSoundTable(const QString& dataFolder);
  bool soundsFail();
  void showQuickTimeNotice();
  void setUpMenus();
  void makeHidingHandler();
  void hidingActivation();
  void hidingDeactivation();
  void hideWithoutPassword();
  void setHidingPassword(const QString& password);
  void makeSleepHandler();
  void connectAutoRepliesMenu();
  void showCheckSpellingItem(bool visible);

  // The scheduled and the first scans ask the messenger through the application, which may not
  // have a messenger yet.
  friend class appShellHosts;
  friend class appMainWindowHost;

  class scanRequesterOfApp : public scanRequester {
   public:
    explicit scanRequesterOfApp(app& owner) : owner(owner) {}
    void scanNetwork() override { owner.scanNetwork(); }

   private:
    app& owner;
  };
  appPlatform& platform;
  std::unique_ptr<scanRequesterOfApp> scanRequests;
  std::unique_ptr<appScanHost> scanHost;
  bool holdsLock = false;          // this copy holds the one-copy lock
  int64_t alertConversations = 0;  // the last number given to an alert window's file
  bool menusSetUp = false;         // the menu bar calls into this object
  // The reporter's way to show a bug before this object put its own, put back when it goes.
  std::function<void(const QString&)> previousShow;
  std::function<void()> previousQuit;
  bool reportHeld = false;        // a bug's report waits for the unlock, and the end with it
  bool archivedAfterBug = false;  // the transcript's archive after a bug was tried
  // The end after a bug's report: the transcript archived as a quit would archive it, then the
  // reporter's quit. Nothing else of the quit runs: the rest of the program may be what failed.
  void endAfterBug();
};

}  // namespace quillet
