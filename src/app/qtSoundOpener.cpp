#include "app/qtSoundOpener.h"

#include <QFileInfo>
#include <QMimeDatabase>

#include "app/Movie.h"
#include "app/qtMediaBackend.h"
#include "app/qtSound.h"

namespace quillet {

std::shared_ptr<Sound> qtSoundOpener::openSound(const QString& file) {
  if (!qtSound::isWave(file)) return nullptr;
  return std::make_shared<qtSound>(file);
}

std::shared_ptr<Movie> qtSoundOpener::openMovie(const QString& file) {
  if (!QFileInfo(file).isFile()) return nullptr;
  const QString type = QMimeDatabase().mimeTypeForFile(file).name();
  if (!type.startsWith(QLatin1String("audio/")) && !type.startsWith(QLatin1String("video/")))
    return nullptr;
  return std::make_shared<Movie>(file);
}

bool qtSoundOpener::canPlayFiles() {
  // A machine without an audio output is normal and plays in silence; only a missing media
  // backend means files cannot be played at all. Asked at every start-up, so the backend is
  // only looked for here: it loads with the first sound played, and a backend that then fails
  // to load plays nothing, as a missing audio output does.
  return qtMediaBackend::installed();
}

}  // namespace quillet
