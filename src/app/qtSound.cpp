/*
 * Recognises WAV files by their header and plays one through an effect that later plays reuse.
 */
#include "app/qtSound.h"

#include <QFile>

#include "app/mediaModule.h"
#include "app/qtMediaBackend.h"

namespace quillet {

qtSound::qtSound(const QString& file) : file(file) {}

qtSound::~qtSound() = default;

bool qtSound::isWave(const QString& file) {
  QFile f(file);
  if (!f.open(QIODevice::ReadOnly)) return false;
  const QByteArray head = f.read(12);
  // Bytes 4 to 7 may hold anything.
  return head.size() == 12 && head.startsWith("RIFF") && head.mid(8, 4) == "WAVE";
}

void qtSound::play() {
  if (!qtMediaBackend::canPlayNow()) return;
  if (!effect) {
    mediaModule* media = mediaModule::loaded();
    if (!media) return;
    effect = media->makeSound(file);
  }
  // setVolume only stores the value, so each play hands it over.
  effect->setVolume(volume);
  effect->play();
}

}  // namespace quillet
