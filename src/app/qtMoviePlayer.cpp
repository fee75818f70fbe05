#include "app/qtMoviePlayer.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QUrl>

#include "app/Movie.h"

namespace quillet {

qtMoviePlayer::qtMoviePlayer() = default;

qtMoviePlayer::~qtMoviePlayer() {
  if (player) player->stop();
}

void qtMoviePlayer::makePlayer() {
  if (player) return;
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
  player->setSource(QUrl::fromLocalFile(current->file));
}

void qtMoviePlayer::play() {
  if (!current || QMediaDevices::audioOutputs().isEmpty()) return;
  makePlayer();
  player->play();
}

void qtMoviePlayer::setVolume(int32_t v) {
  volume = qBound(0, v, 256);
  if (output) output->setVolume(volume / 256.0);
}

}  // namespace quillet
