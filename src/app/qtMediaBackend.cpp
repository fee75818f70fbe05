#include "app/qtMediaBackend.h"

#include <QAudioDevice>
#include <QCoreApplication>
#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QLibrary>
#include <QMediaDevices>
#include <QPluginLoader>

namespace quillet::qtMediaBackend {

namespace {
// What every Qt Multimedia backend plugin declares itself to be.
constexpr char kPluginInterface[] = "org.qt-project.Qt.QPlatformMediaPlugin";
}  // namespace

void choose() { qputenv("QT_MEDIA_BACKEND", kBackend); }

bool pluginLoads(const QStringList& pluginFolders) {
  for (const QString& folder : pluginFolders) {
    const QDir plugins(QDir(folder).filePath(QStringLiteral("multimedia")));
    for (const QFileInfo& file : plugins.entryInfoList(QDir::Files)) {
      if (!QLibrary::isLibrary(file.fileName())) continue;
      // The declaration is read from the file without loading it; loading then finds out
      // whether every library the plugin needs is there. A loaded plugin stays loaded, ready for
      // Qt's own use.
      QPluginLoader plugin(file.absoluteFilePath());
      const QJsonObject declared = plugin.metaData();
      if (declared.value(QStringLiteral("IID")).toString() != QLatin1String(kPluginInterface))
        continue;
      const QJsonArray keys = declared.value(QStringLiteral("MetaData"))
                                  .toObject()
                                  .value(QStringLiteral("Keys"))
                                  .toArray();
      if (keys.contains(QLatin1String(kBackend)) && plugin.load()) return true;
    }
  }
  return false;
}

bool usable() {
  static const bool found = [] {
    choose();
    return pluginLoads(QCoreApplication::libraryPaths());
  }();
  return found;
}

bool canPlayNow() { return usable() && !QMediaDevices::audioOutputs().isEmpty(); }

}  // namespace quillet::qtMediaBackend
