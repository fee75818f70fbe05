// The application's operations that the menus, the message road, the quit sequence and the
// storage folder carry out; each hands over to the piece that does the work.
#include "app/QuilletMessenger.h"
#include "app/ZQhidingHandler.h"
#include "app/app.h"
#include "app/appMenuHandlers.h"
#include "app/appMessageRoad.h"
#include "app/appPlatform.h"
#include "app/appUtilities.h"
#include "app/firewallCheck.h"
#include "app/quitSequence.h"
#include "app/storageFolder.h"
#include "core/ZQnetworking.h"
#include "core/ZQprefs.h"
#include "mainwindow/mainWindowView.h"
#include "transport/XJnode.h"

namespace quillet {

bool app::EditPrefs_Action() { return menuHandlers->EditPrefs_Action(); }
bool app::AppleAbout_Action() { return menuHandlers->AppleAbout_Action(); }
bool app::HelpLocal_Action() { return menuHandlers->HelpLocal_Action(); }
bool app::HelpVQXwebsite_Action() { return menuHandlers->HelpVQXwebsite_Action(); }
bool app::HelpDownloadPDF_Action() { return menuHandlers->HelpDownloadPDF_Action(); }
bool app::HelpNewVersion_Action() { return menuHandlers->HelpNewVersion_Action(); }
bool app::EditNetworking_Action() { return menuHandlers->EditNetworking_Action(); }
bool app::EditGroups_Action() { return menuHandlers->EditGroups_Action(); }
bool app::FilePageSetup_Action() { return menuHandlers->FilePageSetup_Action(); }
bool app::EditUsers_Action() { return menuHandlers->EditUsers_Action(); }
bool app::FileQuit_Action() { return menuHandlers->FileQuit_Action(); }
bool app::HelpSupport_Action() { return menuHandlers->HelpSupport_Action(); }
bool app::EditZibBacks_Action() { return menuHandlers->EditZibBacks_Action(); }
bool app::AutoRepliesEdit_Action() { return menuHandlers->AutoRepliesEdit_Action(); }
bool app::_appHideLock_Action() { return menuHandlers->_appHideLock_Action(); }
bool app::EditNamePassword_Action() { return menuHandlers->EditNamePassword_Action(); }
void app::Event_EnableMenuItems() { menuHandlers->Event_EnableMenuItems(); }
void app::doEditGroups() { menuHandlers->doEditGroups(); }
void app::doEditNamePassword() { menuHandlers->doEditNamePassword(); }

bool app::validateName(const QString& name, bool showAlerts) {
  return appUtilities::validateName(node ? node->destinations.get() : nullptr,
                                    node ? node->myname : QString(), name, showAlerts);
}

QString app::getFolderStorage() {
  const QString folder = folderStore->getFolderStorage();
  imported = folderStore->imported;
  return folder;
}

QString app::getFolderData() { return folderStore->getFolderData(); }
QString app::getDictionaryFolder() { return folderStore->getDictionaryFolder(); }
QString app::getFunnyFile() { return folderStore->getFunnyFile(); }

void app::turnOffOldAutoLaunch(const QString& oldStorageFolder) {
  folderStore->turnOffOldAutoLaunch(oldStorageFolder);
}

void app::checkFirewall(int32_t port) { firewallCheck::checkFirewall(port); }

void app::notifyMessageArrival(std::shared_ptr<XJmessage> message) {
  road->road.notifyMessageArrival(std::move(message));
}

void app::handleMessageArrival(std::shared_ptr<XJmessage> message) {
  road->road.handleMessageArrival(std::move(message));
}

void app::send(const QString& type, const QString& text, const list& recipients,
               std::shared_ptr<XJattacher> attacher, const QString& inReplyTo,
               XJtransferProgress* progress, bool extraFlag, const QImage* icon, double delay,
               bool isAutoReply) {
  road->road.send(type, text, recipients, std::move(attacher), inReplyTo, progress, extraFlag, icon,
                  delay, isAutoReply);
}

void app::notifyWithAlert(std::shared_ptr<XJmessage> message, bool toFront) {
  road->road.notifyWithAlert(std::move(message), toFront);
}

void app::notifyWithIcon() { road->road.notifyWithIcon(); }
void app::answer(std::shared_ptr<XJmessage> message) { road->road.answer(std::move(message)); }
void app::closeAllAlerts(bool flag) { road->road.closeAllAlerts(flag); }
void app::setAutoReplyActive(const QString& name) { road->road.setAutoReplyActive(name); }

void app::autoDeleteOldMail() {
  if (!prefs || !messenger) return;
  QuilletMessenger* m = messenger.get();
  appUtilities::autoDeleteOldMail(
      prefs->get(QStringLiteral("trashOptions")).toInt(),
      [m](double hours, int32_t folder) { m->deleteMailOlderThan(int32_t(hours), folder); });
}

bool app::quitRequest(bool flag) { return quitter->quitRequest(flag); }
bool app::quitBySignal() { return quitter->quitBySignal(); }
void app::quitFinalCleanup() { quitter->quitFinalCleanup(); }
void app::sendGoodBye() { quitter->sendGoodBye(); }

std::shared_ptr<XJencryption> app::XJnodeClientMakeCrypter(const QString& type, QString& error) {
  const QString netPass =
      networking ? networking->get(QStringLiteral("netPass")).toString() : QString();
  return appUtilities::XJnodeClientMakeCrypter(type, error, netPass);
}

void app::finished(const QString& bundle, const std::shared_ptr<attachmentsCatalog>& catalog,
                   const QString& folder) {
  XJdetacherFinished(bundle, catalog, folder);
}

void app::XJdetacherFinished(const QString& bundle,
                             const std::shared_ptr<attachmentsCatalog>& catalog,
                             const QString& folder) {
  road->road.finished(bundle, catalog, folder);
}

double app::timeUnitsToSeconds(int32_t unit) { return appUtilities::timeUnitsToSeconds(unit); }

void app::doActivate() {
  // Brought forward from outside: a locked program asks for its password first, and its main
  // window comes after the right one.
  if (!myHidingHandler) {
    if (theMainWin) theMainWin->Show();
    return;
  }
  myHidingHandler->showRequested();
  // Unlocked, the main window itself comes forward, from the task bar if it was minimised.
  if (myHidingHandler->hideState < ZQhidingHandler::locked && theMainWin) theMainWin->Show();
}

}  // namespace quillet
