#include "app/media/qtMediaPlayer.h"

#include <QUrl>

#include "app/Movie.h"

namespace quillet {

qtMediaPlayer::qtMediaPlayer() {
  player.setAudioOutput(&output);
  setVolume(256);
}

qtMediaPlayer::~qtMediaPlayer() { player.stop(); }

void qtMediaPlayer::stop() { player.stop(); }

void qtMediaPlayer::setMovie(std::shared_ptr<Movie> movie) {
  current = std::move(movie);
  player.setSource(current ? QUrl::fromLocalFile(current->file) : QUrl());
}

void qtMediaPlayer::play() {
  if (current) player.play();
}

void qtMediaPlayer::setVolume(int32_t volume) { output.setVolume(qBound(0, volume, 256) / 256.0); }

}  // namespace quillet
