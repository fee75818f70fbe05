/*
 * Turns a file name and a percentage volume into the URL and fraction QSoundEffect takes.
 */
#include "app/media/qtSoundEffect.h"

#include <QUrl>

namespace quillet {

qtSoundEffect::qtSoundEffect(const QString& file) {
  // ":/a.wav" becomes "qrc:/a.wav".
  effect.setSource(file.startsWith(QLatin1Char(':')) ? QUrl(QStringLiteral("qrc") + file)
                                                     : QUrl::fromLocalFile(file));
}

// Clamped before scaling: 150 gives 1.0.
void qtSoundEffect::setVolume(int32_t volume) { effect.setVolume(qBound(0, volume, 100) / 100.0); }

void qtSoundEffect::play() { effect.play(); }

}  // namespace quillet
