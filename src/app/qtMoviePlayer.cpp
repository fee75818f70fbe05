#include "app/qtMoviePlayer.h"

#include <QAudioOutput>
#include <QMediaPlayer>
#include <QUrl>

#include "app/Movie.h"
#include "app/qtMediaBackend.h"

namespace quillet {

qtMoviePlayer::qtMoviePlayer() = default;

qtMoviePlayer::~qtMoviePlayer() {
  if (player) player->stop();
}

void qtMoviePlayer::makePlayer() {
  if (player || !qtMediaBackend::usable()) return;
  output = std::make_unique<QAudioOutput>();
  player = std::make_unique<QMediaPlayer>();
  player->setAudioOutput(output.get());
  output->setVolume(volume / 256.0);
}

void qtMoviePlayer::stop() {
  if (player) player->stop();
}

void qtMoviePlayer::setMovie(std::shared_ptr<Movie> movie) {
  current = std::move(movie);
  if (!current) {
    if (player) player->setSource(QUrl());
    return;
  }
  makePlayer();
  if (player) player->setSource(QUrl::fromLocalFile(current->file));
}

void qtMoviePlayer::play() {
  if (!current || !qtMediaBackend::canPlayNow()) return;
  makePlayer();
  if (player) player->play();
}

void qtMoviePlayer::setVolume(int32_t v) {
  volume = qBound(0, v, 256);
  if (output) output->setVolume(volume / 256.0);
}

}  // namespace quillet
