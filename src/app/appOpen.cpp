// The start-up: builds the running system in its fixed order. Later steps read what earlier ones
// made, and a settings notification reaches only the objects made before it, so the order below
// is the order that matters.
#include <QApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QTemporaryFile>
#include <QTime>
#include <QTimer>

#include "admin/WindowIPScanningList.h"
#include "alerts/XJautoReplies.h"
#include "alerts/ZQzibBacks.h"
#include "app/QuilletMessenger.h"
#include "app/app.h"
#include "app/appArchiveHost.h"
#include "app/appMainWindowHost.h"
#include "app/appMessageRoad.h"
#include "app/appPlatform.h"
#include "app/appResources.h"
#include "app/appScanHost.h"
#include "app/appScanWindowsHost.h"
#include "app/appShellHosts.h"
#include "app/autoMailDeleter.h"
#include "app/firewallCheck.h"
#include "app/heldQuestions.h"
#include "app/keptTranscripts.h"
#include "app/logBacklog.h"
#include "app/logWindowView.h"
#include "app/myFactory.h"
#include "app/storageFolder.h"
#include "archive/ZQfolders.h"
#include "archive/archiveMessenger.h"
#include "archive/archiveParts.h"
#include "archive/archiveWindowView.h"
#include "core/ZQnetworking.h"
#include "core/ZQprefs.h"
#include "core/appContext.h"
#include "core/betaStuff.h"
#include "core/logger.h"
#include "core/passwordCipher.h"
#include "core/randomGetter.h"
#include "core/startupItemsState.h"
#include "core/storeKeyWrap.h"
#include "core/storeTrouble.h"
#include "core/userIdentity.h"
#include "mainwindow/mainWindowView.h"
#include "messages/XJmessage.h"
#include "messaging/XJmessengerServer.h"
#include "transport/XJencryptionStandard.h"
#include "transport/XJnode.h"
#include "transport/XJnodeParameters.h"
#include "transport/XJserver.h"
#include "transport/XJstuff.h"
#include "transport/scanStarter.h"
#include "transport/scanTimer.h"
#include "users/ZQgroups.h"
#include "users/unlockPrompt.h"

namespace quillet {

namespace {

const QString kStorageName = QStringLiteral("Quillet 5");

// The ticks before which a start at login hides itself: three minutes after the system started.
constexpr int64_t hiddenStartTicks = 10800;

}  // namespace

bool app::Event_Open() {
  bool completed = false;
  betaStuff::guarded([&] { completed = runOpen(); });
  if (!completed) inAppOpen = false;
  return completed;
}

bool app::runOpen() {
  const bool rebuild = platform.rebuildRequested();
  myRandomGetter = std::make_unique<randomGetter>();
  if (anotherCopyRuns()) return false;
  inAppOpen = true;
  serialFactory = std::make_unique<myFactory>();

  const QString storage = getFolderStorage();
  // On the first run the storage folder did not exist to hold the one-copy lock; take it now.
  if (!holdsLock && anotherCopyRuns()) return false;
  // Files named at launch are documents opened with the program: attached once the main window
  // exists.
  for (const QString& file : platform.launchFiles()) Event_OpenDocument(file);

  prefs = std::make_unique<ZQprefs>(storage);
  theLog = std::make_unique<logger>();
  theApp().theLog = theLog.get();
  theLog->logLevel = prefs->get(QStringLiteral("logLevel")).toInt();
  theLog->file = QDir(folderStore->getFolderData()).filePath(QStringLiteral("log"));
  const QString line = startupLine();
  const QString dataFolder = folderStore->getFolderData();
  transcriptOutOfViewFile =
      QDir(dataFolder).filePath(QString::fromLatin1(storageFolder::transcriptOutOfViewName));
  alertConversationPrefix =
      QDir(dataFolder).filePath(QString::fromLatin1(storageFolder::alertConversationName)) + u' ';
  // What an earlier run left of received text was answered "+": it goes to the archive, not
  // away, and makes room for this run's files under their usual names.
  keptFiles = std::make_unique<keptTranscripts>(dataFolder);
  keptFiles->setAside();
  // A store that fails later may fail inside the handling of an arriving message: the window
  // that says so waits for the event loop.
  storeTrouble::setListener([this] {
    QTimer::singleShot(0, this, betaStuff::guardedSlot([this] { reportStoreTrouble(); }));
  });
  checkStorageWritable(dataFolder);
  // The network pass phrase's key and the identity file's key come from where the last start
  // kept them. Without them each deliberately slow derivation is on its way on a worker while
  // the start-up goes on, side by side.
  networking = std::make_unique<ZQnetworking>(dataFolder);
  const QString identityPass = prefs->get(QStringLiteral("identityPass")).toString();
  const bool enciphered = networking->get(QStringLiteral("useEncryption")).toBool();
  const QString netPass = networking->get(QStringLiteral("netPass")).toString();
  const QString keptIdentityKey =
      QDir(dataFolder).filePath(QString::fromLatin1(userIdentity::keptKeyName));
  const QString keptPassKey =
      QDir(dataFolder).filePath(QString::fromLatin1(ZQnetworking::keptKeyName));
  const bool passKeyAdopted = enciphered && storeKeyWrap::adoptKeptPassPhrase(keptPassKey, netPass);
  if (enciphered && !passKeyAdopted) passwordCipher::prepareKey(netPass);
  const bool keyKept = enciphered && QFile::exists(keptIdentityKey);
  if (!keyKept) passwordCipher::prepareKey(identityPass);

  // Every window from the first on, and the task bar, show the program's own picture.
  QApplication::setWindowIcon(appResources::programIcon());
  // The unlock prompt is made when the lock first asks (passwordPrompt), at launch below or later.
  lockReady = true;
  const bool keyAdopted = keyKept && storeKeyWrap::adoptKept(keptIdentityKey, identityPass, netPass,
                                                             userIdentity::fileIn(dataFolder));
  identity = std::make_unique<userIdentity>(
      dataFolder,
      [this](QString& name, const QString& title) {
        // An identity that could not be read asks for the name as a first run does: the person
        // hears why first.
        reportStoreTrouble();
        return platform.askName(name, title);
      },
      identityPass);
  if (identity->userCancel) {
    userCancelled = true;
    platform.requestQuit();
    return false;
  }
  makeIdleLockTimer();
  usePassword = identity->get(QStringLiteral("usePassword")).toBool();
  if (!passwordAtLaunch()) {
    platform.requestQuit();
    return false;
  }
  updateIdleLockTimer();
  identity->registerPrefClient(*this, QStringLiteral("name"));
  identity->registerPrefClient(*this, QStringLiteral("password"));
  alerts.clear();

  XJstuff::XJNinitializeNetworking(theLog.get());
  makeNodeAndServer(dataFolder);
  // A quit asked for while a question of the start-up was open (an end signal, say) has been
  // carried out already: nothing may start listening after it.
  if (quitting()) return false;

  // With the repair asked for, the stores are mended as they open, before anything can reach
  // them.
  makeMessenger(rebuild, dataFolder);
  hosts->noteAttachmentsAtStart();
  networking->registerPrefClient(*this, QStringLiteral("listenPort"));

  for (const char* key :
       {"routing", "server", "directToServer", "maxHops", "useBonjour", "useUDPscan"})
    networking->registerPrefClient(*this, QString::fromLatin1(key));
  for (const char* key : {"routing", "directToServer", "maxHops"})
    networking->notifyClients(QString::fromLatin1(key));
  registerPrefs();
  if (identity->firstLaunch) prefs->notifyClients(QStringLiteral("startupState"));

  groups = std::make_unique<ZQgroups>(dataFolder);
  zibBacks = std::make_unique<ZQzibBacks>(dataFolder);
  folders = std::make_unique<ZQfolders>(dataFolder);
  autoReplies = std::make_unique<XJautoReplies>(dataFolder);
  connectAutoRepliesMenu();
  autoReplies->updateMenu();
  winStates = std::make_unique<preferences>(storage, nullptr, QStringLiteral("window states"),
                                            QStringLiteral("prefs"), QStringLiteral("Preferences"));
  makeSoundTable(dataFolder);

  // From here on the log window's text is kept whether or not the window is made.
  logHeld = std::make_unique<logBacklog>(dataFolder);
  theLog->myEditField = logHeld.get();
  logHeld->insertText(line);
  if (storedVisible(QStringLiteral("log"))) logWindow();
  archiveSide = std::make_unique<appArchiveHost>(*this);
  archiveStores = std::make_unique<archiveMessenger>(*messenger, *folders);
  if (storedVisible(QStringLiteral("archives"))) archivesWindow();
  theMainWin = platform.makeMainWindow(*mainHost);
  // What arrived before the main window existed goes down the road now, in order.
  road->road.mainWindowReady();
  setUpMenus();
  makeHidingHandler();
  theMainWin->startSpellInitialize();
  startSpellInitialize();
  if (identity->firstLaunch) {
    theMainWin->Show();
    if (soundsFail()) showQuickTimeNotice();
  }
  for (const char* key : {"styleMessageList", "styleDestList", "sortlast", "showTimestamps",
                          "showRecipients", "showFunnies", "copyWithStyle", "returnSends"})
    prefs->notifyClients(QString::fromLatin1(key));

  // The listener and the hello socket open only now that the program can answer: a peer that
  // called while the windows were still being made would wait for us, and a whole office
  // starting at once would pile up calls that their senders give up on before we see them.
  if (!quitting()) server->startListening();

  myScanTimer = std::make_unique<scanTimer>(*scanRequests, networking.get());
  for (const char* key : {"scheduleScan", "scheduleScanTimelength", "scheduleScanTimeUnit"})
    networking->notifyClients(QString::fromLatin1(key));
  scanWindowsSide = std::make_unique<appScanWindowsHost>(*this);
  WindowIPScanningList::setHost(scanWindowsSide.get());
  // Service discovery waits for the first scan to finish (XJmessengerClientNetworkScanFinished).
  startBonjourAfterScan = true;
  myScanStarter = std::make_unique<scanStarter>(*scanRequests);
  makeSleepHandler();
  inAppOpen = false;

  hiddenStartAtLogin();
  reportStoreTrouble();
  road->road.deliverHeldAlerts();
  archiveKeptTranscripts();
  if (!attachmentsToAdd.isEmpty()) {
    theMainWin->attachmentsAdd(attachmentsToAdd);
    attachmentsToAdd.clear();
  }
  const QString version = platform.shortVersion();
  if (identity->get(QStringLiteral("appVersion")).toString() != version)
    identity->setSave(QStringLiteral("appVersion"), version);
  myAutoMailDeleteTimer = std::make_unique<autoMailDeleter>([this] { autoDeleteOldMail(); });
  // For the next start; a no longer fitting key kept before is replaced. A key taken from the
  // file is what the file holds already.
  if (enciphered && !passKeyAdopted) storeKeyWrap::keepPassPhrase(keptPassKey, netPass);
  if (enciphered && !keyAdopted) storeKeyWrap::keep(keptIdentityKey, identityPass, netPass);
  return true;
}

bool app::anotherCopyRuns() {
  const QString storage = QDir(platform.dataFolder()).filePath(kStorageName);
  // Before the first run has made the folder no copy can hold a lock in it.
  if (!QDir(storage).exists()) return false;
  holdsLock = true;
  if (!platform.otherCopyRunning(storage, platform.launchFiles())) return false;
  holdsLock = false;
  platform.requestQuit();
  return true;
}

bool app::passwordAtLaunch() {
  const QString onLaunchOnce = QStringLiteral("onLaunchOnce");
  if (identity->get(onLaunchOnce).toBool()) {
    // Locked by hide-and-lock when the program last ended: the key stays set until passed.
    if (!passwordPrompt()->checkPassword(*identity)) return false;
    identity->setSave(onLaunchOnce, false);
    return true;
  }
  if (identity->get(QStringLiteral("onLaunch")).toBool())
    return passwordPrompt()->checkPassword(*identity);
  return true;
}

void app::makeNodeAndServer(const QString& dataFolder) {
  const QDir data(dataFolder);
  XJnodeParameters parameters(identity->get(QStringLiteral("name")).toString(),
                              platform.shortVersion());
  parameters.useCompression = networking->get(QStringLiteral("useCompression")).toBool();
  parameters.port = networking->listenPort();
  parameters.realSendToSelf = true;
  parameters.attachmentsFolder = data.filePath(QStringLiteral("attachments"));
  parameters.destListFile =
      QDir(platform.appSupportFolder()).filePath(QStringLiteral("Quillet 5 users"));
  parameters.deletedNameFile = data.filePath(QStringLiteral("deleted names"));
  firewallCheck::checkFirewall(parameters.port);

  node = std::make_unique<XJnode>(parameters, this);
  node->identity = identity.get();
  // Stored messages name their bundles by path; only bundles in this folder are ever read back
  // or deleted.
  XJmessage::setAttachmentsFolder(parameters.attachmentsFolder);
  if (networking->get(QStringLiteral("useEncryption")).toBool()) {
    node->crypter = std::make_shared<XJencryptionStandard>(
        networking->get(QStringLiteral("netPass")).toString());
    node->requireEncryption = true;
  }
  if (networking->get(QStringLiteral("server")).toBool()) node->myFlagsSet(QStringLiteral("s"));
  server = std::make_unique<XJserver>(
      parameters.port, *node, networking->get(QStringLiteral("useUDPscan")).toBool(),
      networking->get(QStringLiteral("useBonjour")).toBool(), platform.addresses());
}

void app::registerPrefs() {
  for (const char* key :
       {"styleMessageText", "styleMessageList", "styleDestList", "styleHeader", "styleSpellError",
        "styleWebLink", "trashOptions", "sortlast", "startupState", "autoSpell",
        "selectAllRecipients", "showTimestamps", "showRecipients", "showFunnies", "returnSends",
        "copyWithStyle", "logLevel"})
    prefs->registerPrefClient(*this, QString::fromLatin1(key));
}

void app::hiddenStartAtLogin() {
  const auto state = prefs->get(QStringLiteral("startupState")).as<startupItemsState>();
  if (!state || !state->launch || !state->inBackground) return;
  // Only a start by the desktop's autostart counts as a start at login; a user who starts the
  // program by hand soon after booting wants to see it.
  if (!platform.launchedAtLogin() || platform.systemTicks() >= hiddenStartTicks) return;
  inBackground = true;
  platform.showHideApp(false);
  hideWithoutPassword();
}

void app::checkStorageWritable(const QString& folder) {
  QTemporaryFile probe(QDir(folder).filePath(QStringLiteral(".write-test-XXXXXX")));
  if (!probe.open() || probe.write("x", 1) != 1 || !probe.flush())
    storeTrouble::saveFailed(folder, probe.errorString());
}

namespace {

// What a settings file held, as the person knows it.
QString heldBy(const QString& fileName) {
  if (fileName == QLatin1String("identity"))
    return QStringLiteral("your name and the password lock with its settings");
  if (fileName == QLatin1String("Quillet 5 users")) return QStringLiteral("the list of users");
  return QStringLiteral("its settings");
}

}  // namespace

void app::reportStoreTrouble() {
  // Taken whole first: another failure while a window is open waits for its own turn.
  for (const storeTrouble::event& e : storeTrouble::take()) {
    const QString name = QFileInfo(e.file).fileName();
    QString message, explanation, logLine;
    if (e.what == storeTrouble::event::kind::unwritable) {
      message = QStringLiteral("Quillet cannot save its files.");
      explanation = QStringLiteral(
                        "Saving \"%1\" failed (%2). The storage folder is read-only or full: "
                        "messages and settings are not kept until it can be written again.")
                        .arg(e.file, e.reason);
      logLine = QStringLiteral("Could not save %1 (%2): the storage folder is read-only or full")
                    .arg(e.file, e.reason);
    } else {
      message = QStringLiteral("The file \"%1\" could not be read.").arg(name);
      explanation =
          (e.keptAs.isEmpty()
               ? QStringLiteral("It could not be moved aside either, so it is left as it is "
                                "and not written over.")
               : QStringLiteral("It is kept as \"%1\" beside it.").arg(e.keptAs)) +
          QStringLiteral(" Quillet goes on with the defaults in its place: %1 must be set again.")
              .arg(heldBy(name));
      logLine = QStringLiteral("Could not read %1 (%2); %3")
                    .arg(e.file, e.reason,
                         e.keptAs.isEmpty() ? QStringLiteral("it is left in place")
                                            : QStringLiteral("kept as ") + e.keptAs);
    }
    if (theLog) theLog->log(1, QStringLiteral("storage"), logLine);
    questions->ask([this, message, explanation] { platform.showCaution(message, explanation); });
  }
}

QString app::startupLine() const {
  const QLocale locale = QLocale::system();
  return locale.toString(QDate::currentDate(), QLocale::ShortFormat) + u' ' +
         locale.toString(QTime::currentTime(), QLocale::LongFormat) +
         QStringLiteral(" Quillet starting up\r");
}

}  // namespace quillet
