#pragma once
// A WAV file or resource played with QSoundEffect (which reads its file in the background and
// plays once it has it). Part of the media module.
#include <QSoundEffect>
#include <QString>

#include "app/Sound.h"

namespace quillet {

class qtSoundEffect : public Sound {
 public:
  // `file` is a path or a Qt resource (":/...").
  explicit qtSoundEffect(const QString& file);

  void setVolume(int32_t volume) override;
  void play() override;

 private:
  QSoundEffect effect;
};

}  // namespace quillet
