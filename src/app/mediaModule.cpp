/*
 * Finds and loads the media library: the first request runs the search over the candidate places,
 * and later ones share its result.
 */
#include "app/mediaModule.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>

#include "core/appContext.h"
#include "core/logger.h"

namespace quillet {

mediaModule* mediaModule::load(const QStringList& files) {
  for (const QString& file : files) {
    // A missing candidate is passed over without a log entry.
    if (!QFileInfo(file).isFile()) continue;
    // The library stays loaded when `library` goes: sounds made from it live as long as the
    // program.
    QLibrary library(file);
    const auto entry = reinterpret_cast<entryPoint>(library.resolve(entryName));
    if (entry) {
      if (mediaModule* module = entry()) return module;
    }
    // Also reached when the entry point returned null; the next file is then tried.
    if (auto* log = theApp().theLog)
      log->log(3, QStringLiteral("sounds"),
               "the media module " + file + " did not load: " + library.errorString());
  }
  return nullptr;
}

QStringList mediaModule::places() {
  // Needs the QCoreApplication object to exist already.
  const QDir program(QCoreApplication::applicationDirPath());
  return {program.filePath(QStringLiteral(QUILLET_MEDIA_MODULE_NAME)),
          program.filePath(QStringLiteral(QUILLET_MEDIA_MODULE_INSTALLED)),
          QStringLiteral(QUILLET_MEDIA_MODULE_BUILT)};
}

mediaModule* mediaModule::loaded() {
  // A null result is kept too, so a failed search is not repeated.
  static mediaModule* const module = load(places());
  return module;
}

}  // namespace quillet
