#pragma once
// The platform's way of opening sound files: WAV files (by their header) as QSoundEffect
// sounds, other audio files (by their content type) as movies of the shared player.
#include "app/soundOpener.h"

namespace quillet {

class qtSoundOpener : public soundOpener {
 public:
  std::shared_ptr<Sound> openSound(const QString& file) override;
  std::shared_ptr<Movie> openMovie(const QString& file) override;
  // A media backend that makes players; an audio output may come and go.
  bool canPlayFiles() override;
};

}  // namespace quillet
