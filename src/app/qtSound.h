#pragma once
// A WAV file or resource played with Qt's sound effect, made by the media module at the first
// play (the effect reads its file in the background and plays once it has it). Without the
// module, a media backend or an audio output it stays silent.
#include <QString>
#include <memory>

#include "app/Sound.h"

namespace quillet {

class qtSound : public Sound {
 public:
  // `file` is a path or a Qt resource (":/...").
  explicit qtSound(const QString& file);
  ~qtSound() override;

  void setVolume(int32_t v) override { volume = v; }
  void play() override;

  // Whether `file` begins as a WAV file does.
  static bool isWave(const QString& file);

 private:
  QString file;
  int32_t volume = 100;
  std::unique_ptr<Sound> effect;
};

}  // namespace quillet
