#pragma once
// The shared movie player, for every sound file that is not WAV (Ogg, MP3, AIFF ...): the media
// module's player, made at the first use, so a program that never plays such a file never loads
// the module nor starts the media backend; without a usable backend none is ever made.
#include <memory>

#include "app/MoviePlayer.h"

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
  std::unique_ptr<MoviePlayer> player;
};

}  // namespace quillet
