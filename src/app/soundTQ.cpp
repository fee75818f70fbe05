/*
 * Loads the sound if needed, then applies the stored volume just before playing it.
 */
#include "app/soundTQ.h"

#include "app/Sound.h"

namespace quillet {

soundTQ::soundTQ(std::shared_ptr<Sound> sound, int32_t volume) : snd(std::move(sound)) {
  setVolume(volume);
}

void soundTQ::play() {
  if (!snd) load();
  if (!snd) return;
  snd->setVolume(volume);
  snd->play();
}

}  // namespace quillet
