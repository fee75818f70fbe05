/*
 * Keeps the movie and volume itself and passes calls on to an inner player, which setMovie or play
 * makes through makePlayer.
 */
#include "app/qtMoviePlayer.h"

#include "app/Movie.h"
#include "app/mediaModule.h"
#include "app/qtMediaBackend.h"

namespace quillet {

qtMoviePlayer::qtMoviePlayer() = default;

qtMoviePlayer::~qtMoviePlayer() {
  if (player) player->stop();
}

void qtMoviePlayer::makePlayer() {
  if (player || !qtMediaBackend::usable()) return;
  mediaModule* media = mediaModule::loaded();
  if (!media) return;
  player = media->makeMoviePlayer();
  // setVolume may have run before there was a player, so the stored value is handed over here.
  player->setVolume(volume);
}

void qtMoviePlayer::stop() {
  if (player) player->stop();
}

void qtMoviePlayer::setMovie(std::shared_ptr<Movie> movie) {
  current = std::move(movie);
  if (!current) {
    if (player) player->setMovie(nullptr);
    return;
  }
  makePlayer();
  if (player) player->setMovie(current);
}

void qtMoviePlayer::play() {
  if (!current || !qtMediaBackend::canPlayNow()) return;
  makePlayer();
  if (player) player->play();
}

void qtMoviePlayer::setVolume(int32_t v) {
  // 300 becomes 256 and -5 becomes 0.
  volume = qBound(0, v, 256);
  if (player) player->setVolume(volume);
}

}  // namespace quillet
