#include "app/media/qtMediaModule.h"

#include <QAudioDevice>
#include <QMediaDevices>

#include "app/media/qtMediaPlayer.h"
#include "app/media/qtSoundEffect.h"

namespace quillet {

std::unique_ptr<Sound> qtMediaModule::makeSound(const QString& file) {
  return std::make_unique<qtSoundEffect>(file);
}

std::unique_ptr<MoviePlayer> qtMediaModule::makeMoviePlayer() {
  return std::make_unique<qtMediaPlayer>();
}

bool qtMediaModule::hasAudioOutput() { return !QMediaDevices::audioOutputs().isEmpty(); }

}  // namespace quillet

extern "C" Q_DECL_EXPORT quillet::mediaModule* quilletMediaModule() {
  static quillet::qtMediaModule module;
  return &module;
}
