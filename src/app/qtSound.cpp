#include "app/qtSound.h"

#include <QFile>
#include <QSoundEffect>
#include <QUrl>

#include "app/qtMediaBackend.h"

namespace quillet {

qtSound::qtSound(const QString& file) : file(file) {}

qtSound::~qtSound() = default;

bool qtSound::isWave(const QString& file) {
  QFile f(file);
  if (!f.open(QIODevice::ReadOnly)) return false;
  const QByteArray head = f.read(12);
  return head.size() == 12 && head.startsWith("RIFF") && head.mid(8, 4) == "WAVE";
}

void qtSound::play() {
  if (!qtMediaBackend::canPlayNow()) return;
  if (!effect) {
    effect = std::make_unique<QSoundEffect>();
    effect->setSource(file.startsWith(QLatin1Char(':')) ? QUrl(QStringLiteral("qrc") + file)
                                                        : QUrl::fromLocalFile(file));
  }
  effect->setVolume(qBound(0, volume, 100) / 100.0);
  effect->play();
}

}  // namespace quillet
