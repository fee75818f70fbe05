#include "app/qtMediaBackend.h"

#include <QCoreApplication>
#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QLibrary>
#include <QPluginLoader>

#include "app/mediaModule.h"

namespace quillet::qtMediaBackend {

namespace {
// What every Qt Multimedia backend plugin declares itself to be.
constexpr char kPluginInterface[] = "org.qt-project.Qt.QPlatformMediaPlugin";
}  // namespace

void choose() { qputenv("QT_MEDIA_BACKEND", kBackend); }

namespace {

// The plugin files in `pluginFolders` that declare themselves the backend, in order. The
// declaration is read from the file without loading it.
QStringList declaringPlugins(const QStringList& pluginFolders) {
  QStringList found;
  for (const QString& folder : pluginFolders) {
    const QDir plugins(QDir(folder).filePath(QStringLiteral("multimedia")));
    for (const QFileInfo& file : plugins.entryInfoList(QDir::Files)) {
      if (!QLibrary::isLibrary(file.fileName())) continue;
      const QJsonObject declared = QPluginLoader(file.absoluteFilePath()).metaData();
      if (declared.value(QStringLiteral("IID")).toString() != QLatin1String(kPluginInterface))
        continue;
      const QJsonArray keys = declared.value(QStringLiteral("MetaData"))
                                  .toObject()
                                  .value(QStringLiteral("Keys"))
                                  .toArray();
      if (keys.contains(QLatin1String(kBackend))) found << file.absoluteFilePath();
    }
  }
  return found;
}

}  // namespace

bool pluginLoads(const QStringList& pluginFolders) {
  // Loading finds out whether every library the plugin needs is there. A loaded plugin stays
  // loaded, ready for Qt's own use.
  for (const QString& file : declaringPlugins(pluginFolders))
    if (QPluginLoader(file).load()) return true;
  return false;
}

bool installed() {
  static const bool found = [] {
    choose();
    return !declaringPlugins(QCoreApplication::libraryPaths()).isEmpty();
  }();
  return found;
}

bool usable() {
  static const bool found = [] {
    choose();
    return pluginLoads(QCoreApplication::libraryPaths());
  }();
  return found;
}

bool canPlayNow() {
  if (!usable()) return false;
  mediaModule* media = mediaModule::loaded();
  return media && media->hasAudioOutput();
}

}  // namespace quillet::qtMediaBackend
