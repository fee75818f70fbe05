#pragma once
// The movie player over QMediaPlayer and its audio output, for every sound file that is not WAV
// (Ogg, MP3, AIFF ...). Part of the media module.
#include <QAudioOutput>
#include <QMediaPlayer>
#include <memory>

#include "app/MoviePlayer.h"

namespace quillet {

class qtMediaPlayer : public MoviePlayer {
 public:
  qtMediaPlayer();
  ~qtMediaPlayer() override;

  bool hasMovie() const override { return current != nullptr; }
  void stop() override;
  void setMovie(std::shared_ptr<Movie> movie) override;
  void play() override;
  void setVolume(int32_t volume) override;

 private:
  std::shared_ptr<Movie> current;
  QAudioOutput output;
  QMediaPlayer player;
};

}  // namespace quillet
