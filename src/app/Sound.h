#pragma once
#include <cstdint>

namespace quillet {

// A short sound the platform plays on its own, each play independent of the others (our WAV
// sounds). Playing without an audio device is silent, not an error.
class Sound {
 public:
  virtual ~Sound() = default;
  // 0 to 100, for the following plays.
  virtual void setVolume(int32_t volume) = 0;
  virtual void play() = 0;
};

}  // namespace quillet
