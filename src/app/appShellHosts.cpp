/*
 * Answers the shell's interfaces from the application object's fields as they stand at the moment
 * of the call, so parts made late in the start-up need no registration here. Many of those parts
 * may be null: queries then mostly give false, zero or an empty value, and commands do nothing.
 * What this object keeps itself is small: the preferences host, the users and networking windows
 * it opened, and the attachment paths noted at start-up, which the quit asks about later. The
 * wake-up calls and the quit calls act on the same server, so reopening it depends on whether a
 * quit is under way.
 */
#include "app/appShellHosts.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QSet>

#include "admin/WindowIPScanningList.h"
#include "admin/windowNetworking.h"
#include "alerts/XJautoReplies.h"
#include "alerts/ZQzibBacks.h"
#include "alerts/orderedRepliesHandler.h"
#include "app/QuilletMessenger.h"
#include "app/WindowAbout.h"
#include "app/WindowQuitOptions.h"
#include "app/app.h"
#include "app/appMenuHandlers.h"
#include "app/appMessageRoad.h"
#include "app/appPlatform.h"
#include "app/appPrefsWindowHost.h"
#include "app/heldQuestions.h"
#include "app/inactivePasswordTimer.h"
#include "app/quitSequence.h"
#include "app/sounds.h"
#include "archive/ZQfolders.h"
#include "archive/archiveWindowView.h"
#include "core/SystemAlerts.h"
#include "core/ZQnetworking.h"
#include "core/ZQprefs.h"
#include "core/userIdentity.h"
#include "directory/XJdestination.h"
#include "directory/XJdestinationList.h"
#include "mainwindow/mainWindowView.h"
#include "messages/XJdetacherThread.h"
#include "prefswindow/WIndowPrefs.h"
#include "transport/XJnetworkScanner.h"
#include "transport/XJnode.h"
#include "transport/XJserver.h"
#include "users/WindowGroups.h"
#include "users/WindowUsers.h"
#include "users/ZQgroups.h"
#include "users/unlockPrompt.h"
#include "widgets/messageListMessenger.h"

namespace quillet {

// The scan list editor starts as the real dialog but can be replaced from outside; a replacement
// has to be in place before showNetworking() makes the window, which is handed the editor when it
// is built.
appShellHosts::appShellHosts(app& owner)
    : editScanList(&WindowIPScanningList::init),
      owner(owner),
      prefsHost(std::make_unique<appPrefsWindowHost>(owner)) {}

// Defined here because the header only forward-declares the classes behind the unique_ptr members,
// and deleting them needs the full types.
appShellHosts::~appShellHosts() = default;

// --- appMenuHost ------------------------------------------------------------------------------

// The prompt itself is made only when the lock first asks; what counts here is that the start-up
// has come as far as the lock.
bool appShellHosts::passwordPromptExists() { return owner.lockReady; }

bool appShellHosts::passwordPromptVisible() {
  return owner.theWindowEnterPassword && owner.theWindowEnterPassword->Visible();
}

bool appShellHosts::hasAutoReplies() { return owner.autoReplies != nullptr; }
QString appShellHosts::autoReplyActive() { return owner.autoReplyActive; }

void appShellHosts::inactivePasswordTimerDoReset() {
  if (owner.myInactivePasswordTimer) owner.myInactivePasswordTimer->doReset();
}

void appShellHosts::inactivePasswordTimerUpdate() {
  if (owner.myInactivePasswordTimer && owner.identity)
    owner.myInactivePasswordTimer->update(*owner.identity);
}

ZQhidingHandler* appShellHosts::myHidingHandler() { return owner.myHidingHandler.get(); }
bool appShellHosts::usePassword() { return owner.usePassword; }
void appShellHosts::setUsePassword(bool on) { owner.usePassword = on; }

// The stored setting. It can differ from usePassword(), since setUsePassword() changes only the
// application's own flag and writes nothing to the identity.
bool appShellHosts::identityUsePassword() {
  return owner.identity && owner.identity->get(QStringLiteral("usePassword")).toBool();
}

QString appShellHosts::identityPassword() {
  return owner.identity ? owner.identity->get(QStringLiteral("password")).toString() : QString();
}

bool appShellHosts::quitting() { return owner.quitting(); }
bool appShellHosts::quitRequest(bool skipOptions) {
  return owner.quitter->quitRequest(skipOptions);
}
int32_t appShellHosts::currentPrefGroup() { return owner.currentPrefGroup; }
// This and winStates() return references without a null check, so both stores must exist before a
// caller asks; showPreferences() tests for them before it opens its window.
preferences& appShellHosts::prefs() { return *owner.prefs; }
preferences& appShellHosts::winStates() { return *owner.winStates; }
// May be null. The users and groups windows take this as their parent, and without one nothing
// deletes them along with the main window.
QWidget* appShellHosts::theMainWin() {
  return owner.theMainWin ? owner.theMainWin->widget() : nullptr;
}

int32_t appShellHosts::destinationCount() {
  return owner.node && owner.node->destinations ? owner.node->destinations->len() : 0;
}

void appShellHosts::showPreferences(int32_t tab) {
  if (!owner.prefs || !owner.winStates) return;
  WIndowPrefs::instance(*prefsHost).openToGroup(tab);
}

void appShellHosts::showAbout() { WindowAbout::instance().init(); }

// The open window comes to the front with what is pending in it; a closed one is replaced by a
// new one, which loads the store afresh.
void appShellHosts::showNetworking() {
  // The new window gets this object as its host, and networking() and winStates() dereference
  // their stores unchecked, so both must exist first.
  if (!owner.networking || !owner.winStates) return;
  // Closing does not destroy the window: the object stays in networkingWin until it is replaced
  // here, so a null test alone would bring a closed window back.
  if (!networkingWin || networkingWin->isClosed())
    networkingWin = std::make_unique<windowNetworking>(*this, editScanList);
  networkingWin->Show();
  networkingWin->raise();
  networkingWin->activateWindow();
}

windowNetworking* appShellHosts::openNetworkingWindow() const {
  return networkingWin && !networkingWin->isClosed() ? networkingWin.get() : nullptr;
}

void appShellHosts::showGroups() { owner.menuHandlers->doEditGroups(); }

QWidget* appShellHosts::makeGroupsWindow() {
  if (!owner.groups || !owner.winStates) return nullptr;
  // Every known user, the local one included, in the order the recipient list uses.
  QStringList users;
  // Before there is a node, destinations() is null and the editor opens with an empty user list.
  if (XJdestinationList* directory = destinations())
    directory->getSortedDestinationList(users, sortLast(), false);
  // A window of its own, which goes with the main window at the latest.
  return new WindowGroups(*owner.groups, users, *owner.winStates, theMainWin());
}

QWidget* appShellHosts::WindowUsers() {
  // The QPointer turns null by itself when the window is deleted. Until then a second Users
  // command gets the same window back, so there are never two.
  if (!theWindowUsers) {
    // Alt counts only at the moment the window is made; it is not looked at when an existing
    // window is returned.
    const bool optionHeld = QGuiApplication::queryKeyboardModifiers() & Qt::AltModifier;
    // The namespace is needed: inside this class the plain name WindowUsers means the method,
    // which hides the window class.
    theWindowUsers = new quillet::WindowUsers(*this, optionHeld, theMainWin());
  }
  return theWindowUsers;
}

std::unique_ptr<preferencesOrderedHandler> appShellHosts::makeZibBacksHandler() {
  if (!owner.zibBacks) return nullptr;
  // The callback looks up quickRepliesEdited when it runs, not now, so a function set after the
  // handler was made still counts. It captures this object, which must therefore outlive the
  // handler.
  return std::make_unique<orderedRepliesHandler>(
      *owner.zibBacks, QStringLiteral("zibBacks"), QStringLiteral("ZibBacks"),
      QStringLiteral("There is already a ZibBack with that name!"), [this] {
        if (quickRepliesEdited) quickRepliesEdited();
      });
}

std::unique_ptr<preferencesOrderedHandler> appShellHosts::makeAutoRepliesHandler() {
  if (!owner.autoReplies) return nullptr;
  // The callback below holds this bare pointer, so the auto-reply store must live as long as the
  // handler does.
  XJautoReplies* replies = owner.autoReplies.get();
  return std::make_unique<orderedRepliesHandler>(
      *replies, QStringLiteral("autoReplies"), QStringLiteral("AutoReplies"),
      QStringLiteral("There is already an auto-reply with that name!"),
      [replies] { replies->updateMenu(); });
}

bool appShellHosts::needPasswordNotice() { return owner.platform.needPasswordNotice(); }

// The argument plays no part in the result. A missing identity or a missing prompt counts as a
// failed check.
bool appShellHosts::checkPassword(const QString&) {
  // The prompt checks against the identity store, which never holds the password itself.
  if (!owner.identity) return false;
  unlockPrompt* prompt = owner.passwordPrompt();
  return prompt && prompt->checkPassword(*owner.identity);
}

QWidget* appShellHosts::passwordPromptWindow() {
  unlockPrompt* prompt = owner.passwordPrompt();
  return prompt ? prompt->widget() : nullptr;
}

bool appShellHosts::editNamePassword() {
  // Without an identity the platform is not asked and the answer is false. Otherwise it receives
  // the application's name check as a callback, to judge a name while the editing is still going
  // on.
  return owner.identity &&
         owner.platform.editNamePassword(*owner.identity, [this](const QString& name) {
           return owner.validateName(name, true);
         });
}

QString appShellHosts::shortVersion() { return owner.platform.shortVersion(); }

// --- quitHost ---------------------------------------------------------------------------------

bool appShellHosts::userCancelled() { return owner.userCancelled; }
bool appShellHosts::inBackground() { return owner.inBackground; }

bool appShellHosts::archiveOnHangup() {
  return owner.prefs && owner.prefs->get(QStringLiteral("archiveOnHangup")).toBool();
}

int32_t appShellHosts::quitOptions() {
  return owner.prefs ? owner.prefs->get(QStringLiteral("quitOptions")).toInt() : 2;
}

bool appShellHosts::useUDPscan() {
  return owner.networking && owner.networking->get(QStringLiteral("useUDPscan")).toBool();
}

void appShellHosts::showPendingArrivals() {
  // One check is enough: the outer road is a pointer that may be null, while the inner one is a
  // member of the object it points to.
  if (owner.road) owner.road->road.showPendingArrivals();
}

void appShellHosts::cmdTranscriptArchive(bool atQuit, bool askNote) {
  if (owner.theMainWin) owner.theMainWin->cmdTranscriptArchive(atQuit, askNote);
}

// With no main window nothing is archived, but done still runs, at once and with an empty string,
// so that a caller which continues from it is not left waiting. An empty done is tolerated there.
void appShellHosts::archiveTranscriptThen(bool atQuit, bool askNote, archiveDone done) {
  if (owner.theMainWin)
    owner.theMainWin->archiveTranscriptThen(atQuit, askNote, std::move(done));
  else if (done)
    done(QString());
}

void appShellHosts::stopAsking() {
  if (owner.theMainWin) owner.theMainWin->stopAsking();
}

void appShellHosts::setClosing(bool on) {
  if (owner.road) owner.road->road.closing = on;
}

bool appShellHosts::attachWellVisible() {
  return owner.theMainWin && owner.theMainWin->attachWellVisible();
}

void appShellHosts::noteAttachmentsAtStart() {
  // Cleared before the early returns, so that when the folder or the mail list is unavailable
  // nothing stays noted and receivedAttachmentsKept() gives false.
  keptAttachments.clear();
  const QString folder = attachmentsFolder();
  if (folder.isEmpty()) return;
  // Without the list of what mail still needs, no item is taken for a received one.
  const std::optional<QStringList> bundles = bundlesStillToDeliver();
  if (!bundles) return;
  QSet<QString> outgoing;
  // Only file names are compared, not paths. If a waiting bundle is /tmp/out/a.bin and the folder
  // holds a.bin and b.txt, a.bin is passed over and only the path of b.txt is noted. Hidden
  // entries and subfolders count too.
  for (const QString& bundle : *bundles) outgoing.insert(QFileInfo(bundle).fileName());
  const QDir dir(folder);
  for (const QString& name : dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden))
    if (!outgoing.contains(name)) keptAttachments << dir.filePath(name);
}

// Looks at the disk again at each call, so items deleted since the start no longer count; a single
// one still there is enough for true.
bool appShellHosts::receivedAttachmentsKept() {
  for (const QString& path : keptAttachments)
    if (QFileInfo::exists(path)) return true;
  return false;
}

int32_t appShellHosts::askQuitOptions() {
  // With no preferences for the window to work on, the question is not shown and counts as
  // answered with quitAnswer.
  if (!owner.prefs) return WindowQuitOptions::quitAnswer;
  WindowQuitOptions window(*owner.prefs);
  return window.init();
}

// Goes one way: none of these interfaces takes it back, and serverStartListening() does not reopen
// the server while the application is quitting.
void appShellHosts::setQuitting() { owner.setQuitting(true); }

void appShellHosts::abortScan() {
  // The messenger can exist without a scanner, so both are tested.
  if (owner.messenger && owner.messenger->scanner) owner.messenger->scanner->abortScan();
}

void appShellHosts::makeWaitingDeletionMails() {
  if (owner.messenger) owner.messenger->makeWaitingDeletionMails();
}

bool appShellHosts::hasNode() { return owner.node != nullptr; }

void appShellHosts::sendGoodBye(bool useUDP) {
  if (owner.node) owner.node->sendGoodBye(useUDP);
}

int32_t appShellHosts::sendQueueCount() {
  return owner.node ? int32_t(owner.node->sendQ.size()) : 0;
}

void appShellHosts::clearSendQueue(int32_t batch) {
  if (owner.node) owner.node->clearSendQueue(batch);
}

void appShellHosts::closeNode() {
  if (owner.node) owner.node->close();
}

void appShellHosts::closeServer() {
  if (owner.server) owner.server->close();
}

void appShellHosts::stopDetacher() { XJdetacherThread::stopAll(); }

bool appShellHosts::waitForDetacher(int32_t ms) { return XJdetacherThread::waitForAll(ms); }

QString appShellHosts::attachmentsFolder() {
  return owner.node ? owner.node->attachmentsFolder : QString();
}

// No messenger gives an empty list, not nullopt. To noteAttachmentsAtStart() an empty list means
// that no mail is waiting, and it would note everything in the folder as received; that is why it
// must run after the messenger is made.
std::optional<QStringList> appShellHosts::bundlesStillToDeliver() {
  return owner.messenger ? owner.messenger->bundlesStillToDeliver() : QStringList();
}

void appShellHosts::endProgram() { owner.platform.requestQuit(); }

void appShellHosts::closeWindows() {
  // The branches exclude each other. With an archive window, its closeAtQuit() is the only step
  // taken here; without one, the Trash folder is deleted only when the archive stores and the
  // preferences exist and trashOptions is -1.
  if (owner.theArchivesWin) {
    owner.theArchivesWin->closeAtQuit();
  } else if (owner.archiveStores && owner.prefs &&
             owner.prefs->get(QStringLiteral("trashOptions")).toInt() == -1) {
    // The Trash is emptied at every quit, whether or not the archive window was ever made.
    owner.archiveStores->deleteFolder(ZQfolders::kTrash);
  }
  // Its pending edits go as on Cancel.
  if (WIndowPrefs* prefsWindow = WIndowPrefs::current()) prefsWindow->close();
  // What is pending in it goes, as with Cancel. Closed, not destroyed: the quit may have come
  // while the window waits in one of its own dialogs (the scan list), which runs on until the
  // event loops end; the window goes with the hosts.
  if (networkingWin) networkingWin->close();
}

void appShellHosts::removeTranscriptOutOfView() {
  owner.removeTranscriptOutOfView();
  // The open alert windows' conversations go with it: they too serve one run only.
  owner.removeAlertConversations();
}

bool appShellHosts::keepTranscriptForNextStart() {
  return owner.theMainWin && owner.theMainWin->keepTranscriptForNextStart();
}

void appShellHosts::removeAlertConversations() { owner.removeAlertConversations(); }

// --- hidingHost -------------------------------------------------------------------------------

bool appShellHosts::onHiding() {
  return owner.identity && owner.identity->get(QStringLiteral("onHiding")).toBool();
}

void appShellHosts::setOnLaunchOnce() {
  if (owner.identity) owner.identity->setSave(QStringLiteral("onLaunchOnce"), true);
}

void appShellHosts::closeAllAlerts(bool moveToTranscript) {
  if (owner.road) owner.road->road.closeAllAlerts(moveToTranscript);
}
void appShellHosts::unlocked() {
  // The right password is the person's latest activity: the idle count and its beat start from
  // it, not from a click that reached the program while it was locked.
  if (owner.myInactivePasswordTimer) owner.myInactivePasswordTimer->restart();
  // Used without a null check, unlike the timer, so the held questions must exist before an unlock
  // can happen.
  owner.questions->unlocked();
}

void appShellHosts::quitFromTray() {
  // As the Quit item: false means the quit sequence is through and the program may end.
  if (!owner.menuHandlers->FileQuit_Action()) owner.platform.requestQuit();
}

// --- idleLockHost -----------------------------------------------------------------------------

void appShellHosts::doInactivePasswordTimerAction() {
  if (owner.myHidingHandler) owner.myHidingHandler->doInactivePasswordTimerAction();
}

// --- sleepHost --------------------------------------------------------------------------------

void appShellHosts::serverClose() {
  // The same close that closeServer() makes for the quit. After a sleep, serverStartListening()
  // may open the server again.
  if (owner.server) owner.server->close();
}

void appShellHosts::serverStartListening() {
  // A restart due after a wake never reopens what the quit has closed.
  if (owner.server && !owner.quitting()) owner.server->startListening();
}

void appShellHosts::setStartBonjourAfterScan(bool on) { owner.startBonjourAfterScan = on; }
void appShellHosts::scanNetwork() { owner.scanNetwork(); }

// --- soundsHost -------------------------------------------------------------------------------

void appShellHosts::fillDefaultSoundList(sounds& table) { sounds::addBuiltInSounds(table); }

// --- usersWindowHost --------------------------------------------------------------------------

XJdestinationList* appShellHosts::destinations() {
  // The node keeps ownership; the pointer must not be used after the node is gone.
  return owner.node ? owner.node->destinations.get() : nullptr;
}

QString appShellHosts::myName() { return owner.node ? owner.node->getMyname() : QString(); }
bool appShellHosts::amServer() { return owner.messenger && owner.messenger->amServer(); }

bool appShellHosts::sortLast() {
  return owner.prefs && owner.prefs->get(QStringLiteral("sortlast")).toBool();
}

void appShellHosts::sendControlMailToAllDeleteName(const list& names) {
  if (owner.messenger) owner.messenger->sendControlMailToAllDeleteName(names);
}

// --- networkingHost ---------------------------------------------------------------------------

ZQnetworking& appShellHosts::networking() { return *owner.networking; }

bool appShellHosts::serverInMySubnet() {
  if (!owner.node || !owner.node->destinations) return false;
  XJdestinationList& known = *owner.node->destinations;
  // Fetches the names listed for the flag s and looks each one up again in the directory. The
  // first whose TCP/IP address the node places in its own subnet settles the answer; a name that
  // yields no XJdestination is skipped, and an empty list gives false.
  const list servers = known.getFlagNamesList(QStringLiteral("s"), false, true, false, QString());
  for (const variant& name : servers.a) {
    const auto server = known.get(name.toString()).as<XJdestination>();
    if (server && owner.node->isAddressInMySubnet(server->TCPIPdest.ipAddr)) return true;
  }
  return false;
}

// Also false while there is no server, so false alone does not show that Bonjour is available.
bool appShellHosts::noBonjour() { return owner.server && owner.server->noBonjour; }

}  // namespace quillet
