/*
 * Carries out the application's menu commands and decides which items are enabled.
 * ApplicationAddMenuHandlers ties item names to the methods here and installs
 * Event_EnableMenuItems as the enabler; the methods then work through `host`, which supplies
 * windows, settings and password checks. Apart from Hide and Lock, each command first resets the
 * inactivity timer, so using a menu counts as activity. Editor windows are remembered between
 * calls, so that choosing an item again brings the open window forward instead of making a second.
 */
#include "app/appMenuHandlers.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMenu>
#include <QWidget>

#include "app/Menu.h"
#include "app/ZQhidingHandler.h"
#include "core/fileUtilities.h"
#include "core/preferences.h"
#include "core/ui/desktopOpener.h"
#include "core/ui/printingUtilities.h"
#include "spelling/SpellerStuff.h"

namespace quillet {

// Asks the platform for the keys held right now; QGuiApplication::keyboardModifiers() would give
// only the state as of the last event received.
Qt::KeyboardModifiers appMenuHost::heldModifiers() {
  return QGuiApplication::queryKeyboardModifiers();
}

bool appMenuHost::getPageSetupFromUser(QString& setup) {
  return printingUtilities::printUtilsGetPageSetupFromUser(setup);
}

void appMenuHost::openURL(const QUrl& url) { desktopOpener::openURL(url); }

QString appMenuHost::resourcesFolder() { return fileUtilities::fileUtilsGetResourcesFolder(); }

QString appMenuHost::shortVersion() { return QCoreApplication::applicationVersion(); }

appMenuHandlers::appMenuHandlers(appMenuHost& h) : host(h) {}

void appMenuHandlers::Event_EnableMenuItems() {
  Menu& bar = Menu::instance();
  // Both halves count: the items below are disabled when there is no prompt object, as well as
  // while the prompt is on the screen.
  const bool unlocked = host.passwordPromptExists() && !host.passwordPromptVisible();
  for (QAction* a : {AppleAbout(), appHideLock(), EditPrefs(), EditNamePassword(), EditNetworking(),
                     EditGroups(), EditZibBacks(), EditUsers(), FilePageSetup()})
    if (a) a->setEnabled(unlocked);
  if (host.hasAutoReplies()) {
    if (unlocked)
      bar.enableAutoReplies(host.autoReplyActive());
    else
      bar.unenableAutoReplies();
  }
  if (QMenu* window = theWindowMenu()) {
    const QList<QAction*> items = window->actions();
    for (auto a = items.rbegin(); a != items.rend(); ++a) (*a)->setEnabled(unlocked);
  }
  // Check Spelling works once a dictionary has loaded.
  if (QAction* check = ToolsCheckSpelling()) check->setEnabled(SpellerStuff::spellerIsLoaded());
  // The help items stay enabled even while the password prompt shows.
  for (QAction* a :
       {HelpDownloadPDF(), HelpVQXwebsite(), HelpLocal(), HelpNewVersion(), HelpSupport()})
    if (a) a->setEnabled(true);
  // The Option (Alt) key held with Quit skips "Confirm Quit": the item follows the keys.
  const Qt::KeyboardModifiers held = host.heldModifiers();
  // Both keys must be down. Ctrl and Alt held give Ctrl+Alt+Q, so that the Q which follows still
  // matches the item; Alt alone leaves Ctrl+Q.
  const bool option = (held & Qt::AltModifier) && (held & Qt::ControlModifier);
  if (QAction* quit = FileQuit())
    quit->setShortcut(
        QKeySequence(option ? QStringLiteral("Ctrl+Alt+Q") : QStringLiteral("Ctrl+Q")));
}

bool appMenuHandlers::EditPrefs_Action() {
  host.inactivePasswordTimerDoReset();
  host.showPreferences(host.currentPrefGroup());
  return false;
}

bool appMenuHandlers::AppleAbout_Action() {
  host.inactivePasswordTimerDoReset();
  host.showAbout();
  return false;
}

bool appMenuHandlers::HelpLocal_Action() {
  host.inactivePasswordTimerDoReset();
  // The manual lies among the resources, as pages for the desktop's browser; the program's own
  // folder stands in when there are no resources.
  QString folder = host.resourcesFolder();
  if (folder.isEmpty() || !QDir(folder).exists()) folder = QCoreApplication::applicationDirPath();
  // The first name that exists as a file wins, so the HTML pages come before the PDF. When neither
  // is there, nothing opens and nothing is reported.
  for (const QString& name :
       {QStringLiteral("manual/index.html"), QStringLiteral("Quillet 5 Manual.pdf")}) {
    const QString manual = QDir(folder).filePath(name);
    if (QFileInfo(manual).isFile()) {
      host.openURL(QUrl::fromLocalFile(manual));
      break;
    }
  }
  return false;
}

bool appMenuHandlers::HelpVQXwebsite_Action() {
  host.inactivePasswordTimerDoReset();
  host.openURL(QUrl(webSite));
  return false;
}

bool appMenuHandlers::HelpDownloadPDF_Action() {
  host.inactivePasswordTimerDoReset();
  host.openURL(QUrl(webSite + QStringLiteral("/download/files/Quillet_5_Mac_Manual.pdf")));
  return false;
}

bool appMenuHandlers::HelpNewVersion_Action() {
  host.inactivePasswordTimerDoReset();
  host.openURL(QUrl(webSite + QStringLiteral("/cgi/vcheck.cgi?p=15&v=") + host.shortVersion(),
                    QUrl::TolerantMode));
  return false;
}

bool appMenuHandlers::HelpSupport_Action() {
  host.inactivePasswordTimerDoReset();
  host.openURL(QUrl(webSite + QStringLiteral("/support")));
  return false;
}

bool appMenuHandlers::EditNetworking_Action() {
  host.inactivePasswordTimerDoReset();
  host.showNetworking();
  return false;
}

bool appMenuHandlers::EditGroups_Action() {
  host.inactivePasswordTimerDoReset();
  host.showGroups();
  return false;
}

bool appMenuHandlers::FilePageSetup_Action() {
  host.inactivePasswordTimerDoReset();
  preferences& prefs = host.prefs();
  QString setup = prefs.get(QStringLiteral("pageSetup")).toString();
  // The dialog works on a copy of the stored setup, and only a true answer saves it; otherwise the
  // stored one stays as it was.
  if (host.getPageSetupFromUser(setup)) prefs.setSave(QStringLiteral("pageSetup"), setup);
  return true;
}

bool appMenuHandlers::EditUsers_Action() {
  host.inactivePasswordTimerDoReset();
  QWidget* main = host.theMainWin();
  if (!main) return false;
  QWidget* users = host.WindowUsers();
  if (!users) return false;
  // Grows the window so its list has 16 pixels for each destination, but no taller than the main
  // window less 30. With a main window of 600 the limit is 570: 20 destinations need 320, so a
  // list of 200 adds 120 and a window of 300 becomes 420. With 40 destinations it would be 740 and
  // is cut to 570. The list is found by its object name "users"; if that is not found its height
  // counts as 0. When the list is already tall enough, the size is left alone.
  const int limit = main->height() - 30;
  const QWidget* list = users->findChild<QWidget*>(QStringLiteral("users"));
  const int extra = 16 * host.destinationCount() - (list ? list->height() : 0);
  if (extra > 0) users->resize(users->width(), std::min(users->height() + extra, limit));
  // A sheet of the main window: modal to it alone.
  users->setWindowModality(Qt::WindowModal);
  users->show();
  users->raise();
  users->activateWindow();
  return false;
}

bool appMenuHandlers::FileQuit_Action() {
  host.inactivePasswordTimerDoReset();
  // Once quitting has begun the answer is yes at once, without a second quit request.
  if (host.quitting()) return true;
  return host.quitRequest(false);
}

// Shows the editor already open in `field`, or makes one from `handler`. The QPointer turns null
// when its window is destroyed, so the next call makes a fresh one. A null handler with no open
// window does nothing.
void appMenuHandlers::openEditor(QPointer<WindowPreferencesOrdered>& field,
                                 std::unique_ptr<preferencesOrderedHandler> handler) {
  if (field) {
    field->show();
    field->raise();
    field->activateWindow();
    return;
  }
  if (!handler) return;
  field = new WindowPreferencesOrdered(std::move(handler), false, true, host.winStates());
}

bool appMenuHandlers::EditZibBacks_Action() {
  host.inactivePasswordTimerDoReset();
  // The handler is built only when no editor is open, since openEditor would discard it unused.
  openEditor(editZibBacksWin, editZibBacksWin ? nullptr : host.makeZibBacksHandler());
  return false;
}

bool appMenuHandlers::AutoRepliesEdit_Action() {
  host.inactivePasswordTimerDoReset();
  openEditor(editAutoRepliesWin, editAutoRepliesWin ? nullptr : host.makeAutoRepliesHandler());
  return false;
}

// With a password in use, hides and locks at once. Otherwise the user is first told that one is
// needed and, on agreeing, gets the name and password editor. usePassword() is then read again,
// because the editor may have been cancelled or left without turning the password on, and in that
// case nothing is hidden.
bool appMenuHandlers::_appHideLock_Action() {
  if (host.usePassword()) {
    if (ZQhidingHandler* h = host.myHidingHandler()) h->doHideForPassword();
    return false;
  }
  if (!host.needPasswordNotice()) return false;
  doEditNamePassword();
  if (host.usePassword())
    if (ZQhidingHandler* h = host.myHidingHandler()) h->doHideForPassword();
  return false;
}

bool appMenuHandlers::EditNamePassword_Action() {
  host.inactivePasswordTimerDoReset();
  // While a password is in use it must be given correctly before it can be changed. Hide and Lock
  // calls doEditNamePassword() directly, which it does only when no password is in use.
  if (host.usePassword() && !host.checkPassword(host.identityPassword())) return false;
  doEditNamePassword();
  return false;
}

// A cancelled edit changes neither the setting nor the timer. Otherwise the identity's choice is
// copied to the application's setting first and the inactivity timer updated after it;
// _appHideLock_Action relies on that copy when it asks usePassword() again.
void appMenuHandlers::doEditNamePassword() {
  if (!host.editNamePassword()) return;
  host.setUsePassword(host.identityUsePassword());
  host.inactivePasswordTimerUpdate();
}

void appMenuHandlers::doEditGroups() {
  // The window is made on first use and kept for later calls; if the host makes none, nothing is
  // shown.
  if (!theWindowGroups) theWindowGroups = host.makeGroupsWindow();
  if (theWindowGroups) {
    theWindowGroups->show();
    theWindowGroups->raise();
  }
}

// A new command needs a row here, and also a place in Event_EnableMenuItems if the lock should
// disable it. The handlers hold `h` by reference, so it must outlive their use by the bar.
void ApplicationAddMenuHandlers(Menu& bar, appMenuHandlers& h) {
  const std::pair<const char*, bool (appMenuHandlers::*)()> table[] = {
      {"EditPrefs", &appMenuHandlers::EditPrefs_Action},
      {"AppleAbout", &appMenuHandlers::AppleAbout_Action},
      {"HelpLocal", &appMenuHandlers::HelpLocal_Action},
      {"HelpVQXwebsite", &appMenuHandlers::HelpVQXwebsite_Action},
      {"HelpDownloadPDF", &appMenuHandlers::HelpDownloadPDF_Action},
      {"HelpNewVersion", &appMenuHandlers::HelpNewVersion_Action},
      {"EditNetworking", &appMenuHandlers::EditNetworking_Action},
      {"EditGroups", &appMenuHandlers::EditGroups_Action},
      {"FilePageSetup", &appMenuHandlers::FilePageSetup_Action},
      {"EditUsers", &appMenuHandlers::EditUsers_Action},
      {"FileQuit", &appMenuHandlers::FileQuit_Action},
      {"HelpSupport", &appMenuHandlers::HelpSupport_Action},
      {"EditZibBacks", &appMenuHandlers::EditZibBacks_Action},
      {"AutoRepliesEdit", &appMenuHandlers::AutoRepliesEdit_Action},
      {"appHideLock", &appMenuHandlers::_appHideLock_Action},
      {"EditNamePassword", &appMenuHandlers::EditNamePassword_Action},
  };
  // `method` is copied into each handler, so the local table may go when this function returns.
  for (const auto& [name, method] : table)
    bar.addMenuHandler(nullptr, QString::fromLatin1(name), [&h, method] { return (h.*method)(); });
  bar.setEnabler(nullptr, [&h] { h.Event_EnableMenuItems(); });
}

}  // namespace quillet
