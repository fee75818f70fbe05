#include "app/storageFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <memory>

#include "core/PreferencesStuff.h"
#include "core/SystemAlerts.h"
#include "core/fileHash.h"
#include "core/fileUtilities.h"
#include "core/startupItemsState.h"

namespace quillet {

namespace {

// Makes `path` (and what is missing above it) as a private folder; nothing when it exists.
void makePrivateFolder(const QString& path) {
  if (QFileInfo(path).isDir()) return;
  QDir().mkpath(path);
  QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

}  // namespace

storageFolder::storageFolder(const QString& dataFolder, const QString& resourcesFolder)
    : dataFolder(dataFolder), resourcesFolder(resourcesFolder) {}

QString storageFolder::dataParent() const {
  return dataFolder.isEmpty() ? PreferencesStuff::preferencesGetOSDataFolder() : dataFolder;
}

QString storageFolder::getFolderStorage() {
  if (!storage.isEmpty()) {
    // Resolved already: a folder removed meanwhile comes back empty, without a second first
    // run (the stores remake their files as they save).
    makePrivateFolder(storage);
    return storage;
  }
  const QDir parent(dataParent());
  const QString folder = parent.filePath(QString::fromLatin1(storageName));
  if (QFileInfo(folder).isDir()) return storage = folder;

  made = true;
  const QString oldFolder = parent.filePath(QString::fromLatin1(oldStorageName));
  if (QFileInfo(oldFolder).isDir()) {
    if (SystemAlerts::SystemAlert(
            SystemAlerts::noteAlert,
            QStringLiteral("Would you like to import your Quillet 4 settings and preferences?"),
            QString(), false))
      importOldFolder(oldFolder, folder);
    makePrivateFolder(folder);
    turnOffOldAutoLaunch(oldFolder);
  } else {
    makePrivateFolder(folder);
  }
  return storage = folder;
}

void storageFolder::importOldFolder(const QString& oldFolder, const QString& newFolder) {
  fileUtilities::fileUtilsCopyFileOrFolder(oldFolder, newFolder);
  QFile::setPermissions(newFolder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  const QDir data(QDir(newFolder).filePath(QString::fromLatin1(dataName)));

  // The old identity was a plain settings file with the lock password in clear text: only the
  // user's name comes across, and the copy is enciphered like every identity of this version.
  const QString identityFile = data.filePath(QStringLiteral("identity"));
  if (QFileInfo::exists(identityFile)) {
    fileHash identity(identityFile, QStringLiteral("prefs"));
    identity.load();
    const variant name = identity.get(QStringLiteral("name"));
    identity.clear();
    if (!name.isNil()) identity.set(QStringLiteral("name"), name);
    identity.saveEncrypted();
  }

  fileHash networking(data.filePath(QStringLiteral("networking")), QStringLiteral("prefs"));
  networking.load();
  networking.set(QStringLiteral("useBonjour"), false);
  networking.save();
  imported = true;
}

void storageFolder::turnOffOldAutoLaunch(const QString& oldFolder) {
  const QString prefsFolder = QDir(oldFolder).filePath(QStringLiteral("Preferences"));
  if (QFileInfo(prefsFolder).isDir()) {
    fileHash prefs(QDir(prefsFolder).filePath(QStringLiteral("preferences")),
                   QStringLiteral("prefs"));
    prefs.load();
    prefs.set(QStringLiteral("startupState"), std::make_shared<startupItemsState>(false, false));
    prefs.save();
  }
  // The previous version never had a login item on this system, and the autostart entry that
  // startupItemsUtils knows is this version's own: there is no old one to take away.
}

QString storageFolder::getDictionaryFolder() {
  return resourcesFolder.isEmpty() ? fileUtilities::fileUtilsGetResourcesFolder() : resourcesFolder;
}

QString storageFolder::getFunnyFile() {
  // Without a resources folder there is no such file; a bare name would be looked up wherever
  // the program happened to be started.
  const QString folder = getDictionaryFolder();
  return folder.isEmpty() ? QString()
                          : QDir(folder).filePath(QStringLiteral("Quillet Funnies.txt"));
}

QString storageFolder::getFolderData() {
  const QString data = QDir(getFolderStorage()).filePath(QString::fromLatin1(dataName));
  makePrivateFolder(data);
  return data;
}

}  // namespace quillet
