#pragma once
#include <cstdint>

namespace quillet {

// Every sound of the sound table.
class eSound {
 public:
  virtual ~eSound() = default;
  // Plays it, opening its file first when needed.
  virtual void play() = 0;
  // 0 to 100, for the following plays.
  virtual void setVolume(int32_t volume) = 0;
};

}  // namespace quillet
