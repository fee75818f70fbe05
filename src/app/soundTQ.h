#pragma once
// A sound of the table held as a platform Sound: the built-in sounds, and the base of the
// sound files opened on demand.
#include <memory>

#include "app/eSound.h"

namespace quillet {

class Sound;

class soundTQ : public eSound {
 public:
  soundTQ(std::shared_ptr<Sound> sound, int32_t volume);

  void play() override;
  virtual void load() {}
  void setVolume(int32_t v) override { volume = v; }

  std::shared_ptr<Sound> snd;  // null until loaded, or when it cannot be
  int32_t volume = 0;

 protected:
  soundTQ() = default;
};

}  // namespace quillet
