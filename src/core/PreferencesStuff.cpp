/*
 * Finds the user's folders through QStandardPaths, making a missing one, and reads the item order
 * kept in a settings store. The folder functions share userFolder and differ in the location they
 * ask for and in whether the call runs inside betaStuff::guarded.
 */
#include "core/PreferencesStuff.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include "core/betaStuff.h"
#include "core/listUtilities.h"

namespace quillet::PreferencesStuff {

namespace {

QString userFolder(QStandardPaths::StandardLocation where) {
  QString path = QStandardPaths::writableLocation(where);
  if (path.isEmpty()) path = QDir::homePath();
  // Permissions are set only on a folder that was made here; one that already exists keeps its
  // mode.
  if (!QDir(path).exists() && QDir().mkpath(path))
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  return path;
}

}  // namespace

QString preferencesGetOSPrefsFolder() { return userFolder(QStandardPaths::GenericConfigLocation); }

QString preferencesGetOSDataFolder() {
  return betaStuff::guarded(betaStuff::failWith(QString()),
                            [] { return userFolder(QStandardPaths::GenericDataLocation); });
}

QString preferencesGetOSAppSupportFolder() {
  return userFolder(QStandardPaths::GenericDataLocation);
}

std::optional<list> prefrencesGetOrder(hash& store) {
  return betaStuff::guarded(betaStuff::failWith(std::nullopt), [&]() -> std::optional<list> {
    // Asked before the value is read, because an absent "_" and an empty one differ: the first
    // means no order, the second an order without names.
    if (!store.defined(QStringLiteral("_"))) return std::nullopt;
    return listUtilities::splitList(store.get(QStringLiteral("_")).toString(),
                                    QStringLiteral("\t"));
  });
}

}  // namespace quillet::PreferencesStuff
