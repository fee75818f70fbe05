#pragma once
#include <QString>
#include <memory>

namespace quillet {

class Movie;
class Sound;

// How the platform opens sound files: as a Sound (WAV) or, failing that, as a Movie.
class soundOpener {
 public:
  virtual ~soundOpener() = default;
  // Null when the file is no sound the platform plays itself.
  virtual std::shared_ptr<Sound> openSound(const QString& file) = 0;
  // Null when the movie player cannot play the file either.
  virtual std::shared_ptr<Movie> openMovie(const QString& file) = 0;
  // Whether sound files can be played at all: a working media backend and an audio output.
  virtual bool canPlayFiles() = 0;
};

}  // namespace quillet
