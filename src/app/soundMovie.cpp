/*
 * Hands a movie, opened at its first play, to the shared player after clearing out the one held
 * before.
 */
#include "app/soundMovie.h"

#include "app/Movie.h"
#include "app/MoviePlayer.h"
#include "app/soundOpener.h"

namespace quillet {

soundMovie::soundMovie(const QString& file, MoviePlayer& player, soundOpener& opener)
    : soundFile(file), player(player), opener(opener) {}

void soundMovie::load() {
  if (!soundFile.isEmpty()) snd = opener.openMovie(soundFile);
}

void soundMovie::play() {
  if (!snd) load();
  if (player.hasMovie()) {
    player.stop();
    player.setMovie(nullptr);
  }
  player.setMovie(snd);
  player.play();
}

// Scales by 2.56 and drops the fraction: 50 gives 128, 33 gives 84.
void soundMovie::setVolume(int32_t volume) { player.setVolume(int32_t(volume * 2.56)); }

}  // namespace quillet
