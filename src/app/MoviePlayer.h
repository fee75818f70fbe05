#pragma once
#include <cstdint>
#include <memory>

namespace quillet {

class Movie;

// The one invisible player of the movie sounds: it holds one movie at a time, so playing one
// stops the other.
class MoviePlayer {
 public:
  virtual ~MoviePlayer() = default;
  virtual bool hasMovie() const = 0;
  virtual void stop() = 0;
  // Null takes the movie out.
  virtual void setMovie(std::shared_ptr<Movie> movie) = 0;
  virtual void play() = 0;
  // 0 to 256.
  virtual void setVolume(int32_t volume) = 0;
};

}  // namespace quillet
