// Where the application object meets the messaging engine and the shell's other pieces. Each
// operation here is the one seam through which the start-up and the reactions reach them.
#include <QAction>
#include <QDir>
#include <QLayout>
#include <QMenuBar>
#include <utility>

#include "alerts/XJautoReplies.h"
#include "app/Menu.h"
#include "app/QuilletMessenger.h"
#include "app/SleepHandlerTimer.h"
#include "app/WindowQuickTimeFails.h"
#include "app/ZQhidingHandlerCarbon.h"
#include "app/addedMenuItemStuff.h"
#include "app/app.h"
#include "app/appMenuHandlers.h"
#include "app/appMessageRoad.h"
#include "app/appPlatform.h"
#include "app/appScanHost.h"
#include "app/appShellHosts.h"
#include "app/inactivePasswordTimer.h"
#include "app/logBacklog.h"
#include "app/logWindowView.h"
#include "app/notification.h"
#include "app/qtMoviePlayer.h"
#include "app/qtSoundOpener.h"
#include "app/sendSoundThread.h"
#include "app/sounds.h"
#include "app/storageFolder.h"
#include "archive/WindowArchives.h"
#include "archive/archiveParts.h"
#include "archive/windowRebuild.h"
#include "core/TextAttributes.h"
#include "core/ZQnetworking.h"
#include "core/ZQprefs.h"
#include "core/logger.h"
#include "core/userIdentity.h"
#include "directory/XJdestinationList.h"
#include "mainwindow/mainWindowView.h"
#include "messaging/XJroutingTable.h"
#include "spelling/SpellInitializeThread.h"
#include "spelling/SpellerStuff.h"
#include "transport/XJnode.h"
#include "transport/XJserver.h"
#include "users/unlockPrompt.h"
#include "widgets/windowMenuItem.h"
#include "widgets/windowState.h"

namespace quillet {

void app::makeMessenger(bool rebuild, const QString& dataFolder) {
  // The repair runs as the messenger opens its stores; its window stands meanwhile.
  std::unique_ptr<windowRebuild> rebuilding;
  std::function<void(int32_t)> progress;
  if (rebuild && platform.showsWindows()) {
    rebuilding = std::make_unique<windowRebuild>();
    progress = [window = rebuilding.get()](int32_t checked) { window->progress(checked); };
  }
  messenger = std::make_shared<QuilletMessenger>(
      dataFolder, node.get(), this, rebuild, rebuild ? dataFolder : QString(), nullptr, progress);
  rebuilding.reset();
  road = std::make_unique<appMessageRoad>(*this, *messenger);
  messenger->host = road.get();
  messenger->mainSettings = prefs.get();
  messenger->networking = networking.get();
  messenger->server = server.get();
  scanHost = std::make_unique<appScanHost>(*node, *server);
  messenger->scanHost = scanHost.get();
  messenger->deleteServerMailAfterDelivery =
      networking->get(QStringLiteral("serverAutoDelete")).toBool();
  // Ordinary mail goes back to its writer after ten seconds undelivered; the messenger gives
  // the longer periods of attachments and control mail itself.
  messenger->returnAfterDelta = 10.0;
}

void app::setMessengerRouting(const QString& text) {
  if (!messenger) return;
  messenger->routingTable.reset();
  if (!text.isEmpty()) messenger->routingTable = std::make_shared<XJroutingTable>(text);
}

void app::setMessengerDirectToServer(bool on) {
  if (messenger) messenger->directToServer = on;
}

void app::setMessengerMaxHops(int32_t hops) {
  if (messenger) messenger->maxHopCount = hops;
}

void app::changeOwnName(const QString& oldName, const QString& newName) {
  if (!messenger || !node || !node->destinations) return;
  // The others hear of it while our node still carries the old name, then it changes here.
  messenger->sendControlMailChangeName(oldName, newName,
                                       node->destinations->getAllNamesAsList(oldName));
  messenger->handleNameChange(oldName, newName, 0);
}

void app::scanNetwork() {
  // The quit stops the running scan; no timer starts another once it is certain.
  if (messenger && !quitting()) messenger->scanNetwork();
}

void app::startBonjourNow() {
  if (server) server->startBonjour(false);
}

void app::makeIdleLockTimer() {
  myInactivePasswordTimer = std::make_shared<inactivePasswordTimer>(*hosts);
}

void app::updateIdleLockTimer() {
  if (myInactivePasswordTimer && identity) myInactivePasswordTimer->update(*identity);
}

void app::makeSoundTable(const QString& dataFolder) {
  mySoundMoviePlayer = std::make_unique<qtMoviePlayer>();
  soundFiles = std::make_unique<qtSoundOpener>();
  soundList = std::make_shared<sounds>(*mySoundMoviePlayer,
                                       QDir(dataFolder).filePath(QStringLiteral("Sounds")), *hosts,
                                       *prefs, *soundFiles);
  sounds* table = soundList.get();
  ZQprefs* settings = prefs.get();
  road->sendSound = [table, settings] { sendSoundThread(*table, *settings).Run(); };
  road->namedSound = [table](const QString& name, int32_t volume) {
    table->playNamedSound(name, volume);
  };
}

bool app::soundsFail() { return soundList && soundList->quickTimeFails; }

void app::showQuickTimeNotice() { WindowQuickTimeFails::instance().show(); }

void app::connectAutoRepliesMenu() {
  autoReplies->menuUpdater = [this](XJautoReplies& replies) {
    QStringList names;
    if (const auto order = replies.getOrder())
      for (int32_t i = 0; i < order->len(); ++i) names << order->get(i).toString();
    Menu::instance().updateAutoReplies(names, [this](const QString& name) {
      if (road) road->road.setAutoReplyActive(name);
    });
  };
}

bool app::storedVisible(const QString& name) const {
  if (!winStates || !winStates->defined(name)) return false;
  const auto state = winStates->get(name).as<windowState>();
  return state && state->visible;
}

logWindowView* app::logWindow() {
  if (theLogWin || !theLog || !logHeld || !prefs || !winStates) return theLogWin.get();
  theLogWin = platform.makeLogWindow(*theLog, *prefs, *winStates, logHeld->text());
  // The logger writes to the window from now on; what it wrote meanwhile is in the window.
  theLog->myEditField = &theLogWin->logField();
  logHeld.reset();
  return theLogWin.get();
}

archiveWindowView* app::archivesWindow() {
  if (theArchivesWin || !archiveSide || !archiveStores || !prefs || !winStates || !folders)
    return theArchivesWin.get();
  theArchivesWin = platform.makeArchiveWindow(
      archiveParts{*archiveSide, *prefs, *winStates, *folders, *archiveStores});
  // Made after the start-up told the windows their settings, it hears them now; a style
  // changed meanwhile reaches it too.
  if (!inAppOpen) {
    if (archiveTextStyleChanged)
      if (const auto style = prefs->get(QStringLiteral("styleMessageText")).as<TextAttributes>())
        theArchivesWin->setMessageTextStyle(*style);
    if (const auto style = prefs->get(QStringLiteral("styleMessageList")).as<TextAttributes>())
      theArchivesWin->setMessageListStyle(*style);
    theArchivesWin->setCopyPref(prefs->get(QStringLiteral("copyWithStyle")).toBool());
  }
  if (menusSetUp)
    if (auto* archives = dynamic_cast<WindowArchives*>(theArchivesWin.get()))
      wireArchiveMenus(*archives);
  return theArchivesWin.get();
}

unlockPrompt* app::passwordPrompt() {
  if (theWindowEnterPassword || !lockReady) return theWindowEnterPassword.get();
  theWindowEnterPassword = platform.makeUnlockPrompt();
  if (myHidingHandler) myHidingHandler->adoptPrompt(theWindowEnterPassword->widget());
  return theWindowEnterPassword.get();
}

void app::setUpMenus() {
  Menu& bar = Menu::instance();
  menusSetUp = true;
  ApplicationAddMenuHandlers(bar, *menuHandlers);
  // Quit's handler answers false once the quit sequence has cleaned up: then the program ends.
  bar.standardQuit = [this] { platform.requestQuit(); };
  addedMenuItemStuff::fileMenuSetup();
  addedMenuItemStuff::windowMenuSetUp(true);
  // Every document window carries its own bar over the one model of actions.
  if (QWidget* main = theMainWin->widget())
    if (QLayout* layout = main->layout()) layout->setMenuBar(bar.menuBarFor(main));
  if (auto* archives = dynamic_cast<WindowArchives*>(theArchivesWin.get()))
    wireArchiveMenus(*archives);
}

void app::wireArchiveMenus(WindowArchives& archives) {
  Menu& bar = Menu::instance();
  if (QLayout* layout = archives.layout()) layout->setMenuBar(bar.menuBarFor(&archives));
  archives.menuItem = [](const QString& name) { return Menu::instance().item(name); };
  archives.refreshMenus = [] { Menu::instance().enableMenuItems(); };
  WindowArchives* w = &archives;
  const std::pair<const char*, std::function<bool()>> handlers[] = {
      {"ToolsFind", [w] { return w->ToolsFind_Action(); }},
      {"ToolsFindAgain", [w] { return w->ToolsFindAgain_Action(); }},
      {"ToolsFindInNextFolder", [w] { return w->ToolsFindInNextFolder_Action(); }},
      {"FilePrint", [w] { return w->FilePrint_Action(); }},
      {"FileSaveAs", [w] { return w->FileSaveAs_Action(); }},
      {"EditCopy", [w] { return w->_editCopy_Action(); }},
  };
  for (const auto& [name, handler] : handlers)
    bar.addMenuHandler(w, QString::fromLatin1(name), handler);
  bar.setEnabler(w, [w] { w->Event_EnableMenuItems(); });
}

void app::makeHidingHandler() {
  QWidget* main = theMainWin->widget();
  // A prompt made at launch is the handler's from the start; else it is made when the lock asks.
  auto handler = std::make_shared<ZQhidingHandlerCarbon>(
      *hosts, main, theWindowEnterPassword ? theWindowEnterPassword->widget() : nullptr,
      identity->get(QStringLiteral("password")).toString(), main && main->isActiveWindow());
  myHidingHandler = handler;
  // The Window menu's items make the log and the archive window when they first show them.
  windowTargets = std::make_unique<addedMenuItemStuff::hidingWindowTargets>(
      *handler, [this] { return theMainWin ? theMainWin->widget() : nullptr; },
      [this] {
        logWindowView* log = logWindow();
        return log ? log->widget() : nullptr;
      },
      [this] {
        archiveWindowView* archives = archivesWindow();
        return archives ? archives->widget() : nullptr;
      });
  windowMenuItem::setTargets(windowTargets.get());
  ZQhidingHandlerCarbon* h = handler.get();
  road->hidingNotification = [h](bool open, bool alert, QWidget* window) {
    h->handleNotification(open, alert, window);
  };
  road->hidingAlertClosing = [h](QWidget* window, bool answering) {
    h->WindowAlertClosing(window, false, answering);
  };
  road->makeNotification = [] { return std::make_shared<notification>(nullptr); };
}

void app::hidingActivation() {
  if (myHidingHandler) myHidingHandler->handleActivation();
}

void app::hidingDeactivation() {
  if (myHidingHandler) myHidingHandler->handleDeactivation();
}

void app::hideWithoutPassword() {
  if (myHidingHandler) myHidingHandler->doHideWithoutPassword();
}

void app::setHidingPassword(const QString& password) {
  if (myHidingHandler) myHidingHandler->setPassword(password);
}

void app::makeSleepHandler() { sleeper = std::make_shared<SleepHandlerTimer>(*hosts); }

void app::startSpellInitialize(std::function<void(bool hasWords)> done) {
  if (spit && spit->isFinished()) {
    if (done) done(SpellerStuff::spellerIsLoaded());
    return;
  }
  if (done) spellInitializeDone.push_back(std::move(done));
  if (spit) return;
  // The marks' colour is the style's; the dictionaries load on a worker while the windows work.
  const auto style = prefs->get(QStringLiteral("styleSpellError")).as<TextAttributes>();
  spit = std::make_unique<SpellInitializeThread>();
  spit->whenLoaded = [this](bool hasWords) {
    prefs->notifyClients(QStringLiteral("autoSpell"));
    for (const auto& waiting : std::exchange(spellInitializeDone, {})) waiting(hasWords);
  };
  spit->Event_Run(folderStore->getDictionaryFolder(), folderStore->getFolderData(),
                  style ? style->theColor : SpellerStuff::gIncorrectColor());
}

void app::showCheckSpellingItem(bool visible) {
  if (QAction* item = Menu::instance().item(QStringLiteral("ToolsCheckSpelling")))
    item->setVisible(visible);
}

}  // namespace quillet
