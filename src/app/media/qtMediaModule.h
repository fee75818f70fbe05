#pragma once
// The media module's implementation of mediaModule over Qt Multimedia. The program loads this
// library with its first sound; nothing else of the program links Qt Multimedia.
#include "app/mediaModule.h"

namespace quillet {

class qtMediaModule : public mediaModule {
 public:
  std::unique_ptr<Sound> makeSound(const QString& file) override;
  std::unique_ptr<MoviePlayer> makeMoviePlayer() override;
  bool hasAudioOutput() override;
};

}  // namespace quillet
