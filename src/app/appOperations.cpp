// The application's operations that the menus, the message road and the quit sequence carry
// out; each hands over to the piece that does the work.
#include <QDir>

#include "app/app.h"
#include "app/appPlatform.h"

namespace quillet {

bool app::_EditPrefs_Action() { return false; }
bool app::_AppleAbout_Action() { return false; }
bool app::_HelpLocal_Action() { return false; }
bool app::_HelpVQXwebsite_Action() { return false; }
bool app::_HelpDownloadPDF_Action() { return false; }
bool app::_HelpNewVersion_Action() { return false; }
bool app::_EditNetworking_Action() { return false; }
bool app::_EditGroups_Action() { return false; }
bool app::_FilePageSetup_Action() { return true; }
bool app::_EditUsers_Action() { return false; }
bool app::_FileQuit_Action() { return quitting() ? true : quitRequest(false); }
bool app::_HelpSupport_Action() { return false; }
bool app::_EditZibBacks_Action() { return false; }
bool app::_AutoRepliesEdit_Action() { return false; }
bool app::_appHideLock_Action() { return false; }
bool app::_EditNamePassword_Action() { return false; }
void app::Event_EnableMenuItems() {}

bool app::validateName(const QString&, bool) { return false; }

QString app::getFolderStorage() {
  if (storageFolderPath.isEmpty()) {
    storageFolderPath = QDir(platform.dataFolder()).filePath(QStringLiteral("Quillet 5"));
  }
  QDir().mkpath(storageFolderPath);
  return storageFolderPath;
}
QString app::getFolderData() {
  const QString data = QDir(getFolderStorage()).filePath(QStringLiteral("Data"));
  QDir().mkpath(data);
  return data;
}
QString app::getDictionaryFolder() { return QString(); }
QString app::getFunnyFile() { return QString(); }
void app::turnOffOldAutoLaunch(const QString&) {}
void app::checkFirewall(int32_t) {}

void app::notifyMessageArrival(std::shared_ptr<XJmessage>) {}
void app::handleMessageArrival(std::shared_ptr<XJmessage>) {}
void app::send(const QString&, const QString&, const list&, XJattacher*, const QString&,
               XJtransferProgress*, bool, const QImage*, double, bool) {}
void app::notifyWithAlert(std::shared_ptr<XJmessage>, bool) {}
void app::notifyWithIcon() {}
void app::answer(std::shared_ptr<XJmessage>) {}
void app::closeAllAlerts(bool) {}
void app::setAutoReplyActive(const QString&) {}
void app::autoDeleteOldMail() {}

bool app::quitRequest(bool) {
  platform.requestQuit();
  return false;
}
void app::quitFinalCleanup() {}
void app::sendGoodBye() {}

std::shared_ptr<XJencryption> app::XJnodeClientMakeCrypter(const QString&, QString& error) {
  error = QStringLiteral("unknown encryption type");
  return nullptr;
}
void app::finished(const QString& bundle, const std::shared_ptr<attachmentsCatalog>& catalog,
                   const QString& folder) {
  XJdetacherFinished(bundle, catalog, folder);
}
void app::XJdetacherFinished(const QString&, const std::shared_ptr<attachmentsCatalog>&,
                             const QString&) {}

double app::timeUnitsToSeconds(int32_t) { return 0; }
void app::doEditGroups() {}
void app::doEditNamePassword() {}
void app::doActivate() {}

}  // namespace quillet
