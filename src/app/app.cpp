#include "app/app.h"

#include "admin/WindowIPScanningList.h"
#include "admin/WindowScanTimer.h"
#include "alerts/WindowARactive.h"
#include "alerts/WindowAlert.h"
#include "alerts/XJautoReplies.h"
#include "alerts/ZQzibBacks.h"
#include "app/Menu.h"
#include "app/MoviePlayer.h"
#include "app/QuilletMessenger.h"
#include "app/SleepHandler.h"
#include "app/ZQhidingHandler.h"
#include "app/addedMenuItemStuff.h"
#include "app/appMainWindowHost.h"
#include "app/appMenuHandlers.h"
#include "app/appMessageRoad.h"
#include "app/appPlatform.h"
#include "app/appScanHost.h"
#include "app/appScanWindowsHost.h"
#include "app/appShellHosts.h"
#include "app/autoMailDeleter.h"
#include "app/heldQuestions.h"
#include "app/inactivePasswordTimer.h"
#include "app/keptTranscripts.h"
#include "app/logBacklog.h"
#include "app/logWindowView.h"
#include "app/myFactory.h"
#include "app/notification.h"
#include "app/quitSequence.h"
#include "app/soundOpener.h"
#include "app/sounds.h"
#include "app/storageFolder.h"
#include "archive/ZQfolders.h"
#include "archive/archiveHost.h"
#include "archive/archiveWindowView.h"
#include "core/ZQnetworking.h"
#include "core/ZQprefs.h"
#include "core/appContext.h"
#include "core/betaStuff.h"
#include "core/logger.h"
#include "core/randomGetter.h"
#include "core/storeTrouble.h"
#include "core/userIdentity.h"
#include "mainwindow/mainWindowView.h"
#include "messaging/XJmessengerServer.h"
#include "spelling/SpellInitializeThread.h"
#include "transport/XJnode.h"
#include "transport/XJserver.h"
#include "transport/XJstuff.h"
#include "transport/scanRequester.h"
#include "transport/scanStarter.h"
#include "transport/scanTimer.h"
#include "users/ZQgroups.h"
#include "users/unlockPrompt.h"
#include "widgets/messageListMessenger.h"
#include "widgets/windowMenuItem.h"

namespace quillet {

namespace {
app* theInstance = nullptr;
}  // namespace

app::app(appPlatform& platform)
    : hosts(std::make_unique<appShellHosts>(*this)),
      mainHost(std::make_unique<appMainWindowHost>(*this)),
      menuHandlers(std::make_unique<appMenuHandlers>(*hosts)),
      quitter(std::make_unique<quitSequence>(*hosts)),
      folderStore(std::make_unique<storageFolder>(platform.dataFolder())),
      platform(platform),
      scanRequests(std::make_unique<scanRequesterOfApp>(*this)) {
  theInstance = this;
  questions = std::make_unique<heldQuestions>(
      [this] { return myHidingHandler && myHidingHandler->hideState >= ZQhidingHandler::locked; });
  // A bug caught anywhere is shown in the program's own internal-error window. While the program
  // is locked nothing shows but the prompt: the report waits for the right password, and the
  // program's end waits with it (the report is in the log at once).
  previousShow = betaStuff::hooks().showMessage;
  previousQuit = betaStuff::hooks().quit;
  betaStuff::hooks().showMessage = [this](const QString& report) {
    if (questions->holding()) {
      reportHeld = true;
      // One report waits: the program ends after it, so further ones would never show.
      questions->ask(
          [this, report] {
            this->platform.showInternalError(report);
            reportHeld = false;
            endAfterBug();
          },
          QStringLiteral("internalError"));
      return;
    }
    this->platform.showInternalError(report);
  };
  betaStuff::hooks().quit = [this] {
    if (!reportHeld) endAfterBug();
  };
}

void app::endAfterBug() {
  // Once, however many reports follow (one may come from the archive itself). A quit under way
  // archived the transcript before it began.
  if (!archivedAfterBug && !quitting() && theMainWin && hosts->archiveOnHangup()) {
    archivedAfterBug = true;
    betaStuff::guarded([this] { theMainWin->cmdTranscriptArchiveAfterBug(); });
  }
  if (previousQuit) previousQuit();
}

app::~app() {
  betaStuff::hooks().showMessage = previousShow;
  betaStuff::hooks().quit = previousQuit;
  storeTrouble::setListener({});
  // The timers and windows go before the stores and the node they use; the log goes last, and
  // the core stops writing to it first.
  myAutoMailDeleteTimer.reset();
  keptFiles.reset();
  sleeper.reset();
  myScanStarter.reset();
  WindowScanTimer::closeInstance();
  WindowIPScanningList::setHost(nullptr);
  scanWindowsSide.reset();
  myScanTimer.reset();
  myInactivePasswordTimer.reset();
  // The menu bar's handlers call into this object: the bar goes with it.
  if (menusSetUp) Menu::drop();
  if (windowTargets) windowMenuItem::setTargets(nullptr);
  windowTargets.reset();
  myHidingHandler.reset();
  notify.reset();
  alerts.clear();
  autoReplyActiveWin.reset();
  if (messenger) messenger->host = nullptr;
  theMainWin.reset();
  theArchivesWin.reset();
  archiveStores.reset();
  archiveSide.reset();
  if (theLog) theLog->myEditField = nullptr;
  theLogWin.reset();
  road.reset();  // it sends through the messenger
  messenger.reset();
  scanHost.reset();
  soundList.reset();
  server.reset();
  node.reset();
  if (theApp().theLog == theLog.get()) theApp().theLog = nullptr;
  // The networking code keeps the log it was given; it must not outlive it.
  if (theLog && XJstuff::theLogger() == theLog.get()) XJstuff::XJNinitializeNetworking(nullptr);
  if (theInstance == this) theInstance = nullptr;
}

app* app::instance() { return theInstance; }

bool app::quitting() const { return theApp().quitting; }
void app::setQuitting(bool on) { theApp().quitting = on; }

bool app::Event_UnhandledException(const std::exception& error) {
  // No handler of ours caught it, so nothing says that the program's state is sound: it ends,
  // as after any other bug.
  betaStuff::betaException(error, QStringLiteral("app:UnhandledException"));
  return true;
}

void app::Event_Activate() {
  inBackground = false;
  if (!inAppOpen) hidingActivation();
  // Letting the request go takes it off the desktop.
  notify.reset();
}

void app::Event_Deactivate() {
  inBackground = true;
  if (!inAppOpen) hidingDeactivation();
}

namespace {

// False while the start-up has not made the main window: the file waits for it then.
bool attachOpenedDocument(app& a, const QString& item) {
  if (!a.theMainWin) {
    a.attachmentsToAdd << item;
    return false;
  }
  a.theMainWin->attachmentsAdd({item});
  a.theMainWin->enableOutBoxButtons();
  return true;
}

}  // namespace

void app::Event_OpenDocument(const QString& item) {
  // The main window comes forward as any request from outside does: a locked program asks for
  // its password before anything of it shows.
  if (attachOpenedDocument(*this, item)) doActivate();
}

void app::showRequested(const QStringList& files) {
  for (const QString& file : files) attachOpenedDocument(*this, file);
  doActivate();
}

void app::showScanTimer() {
  if (scanWindowsSide) WindowScanTimer::showFor(*scanWindowsSide);
}

}  // namespace quillet
