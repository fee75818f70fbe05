#pragma once
// The shared movie player over QMediaPlayer, for every sound file that is not WAV (Ogg, MP3,
// AIFF ...). The media objects are made at the first use, so a program that never plays such a
// file never starts the media backend; without a usable backend none is ever made.
#include <memory>

#include "app/MoviePlayer.h"

class QAudioOutput;
class QMediaPlayer;

namespace quillet {

class qtMoviePlayer : public MoviePlayer {
 public:
  qtMoviePlayer();
  ~qtMoviePlayer() override;

  bool hasMovie() const override { return current != nullptr; }
  void stop() override;
  void setMovie(std::shared_ptr<Movie> movie) override;
  void play() override;
  void setVolume(int32_t volume) override;

 private:
  void makePlayer();

  std::shared_ptr<Movie> current;
  int32_t volume = 256;
  std::unique_ptr<QAudioOutput> output;
  std::unique_ptr<QMediaPlayer> player;
};

}  // namespace quillet
