#pragma once
// A sound file that plays through the shared movie player; its volume is the player's.
#include <QString>
#include <memory>

#include "app/eSound.h"

namespace quillet {

class Movie;
class MoviePlayer;
class soundOpener;

class soundMovie : public eSound {
 public:
  soundMovie(const QString& file, MoviePlayer& player, soundOpener& opener);

  void load();
  void play() override;
  // Sets the player's volume at once, on its scale of 0 to 256.
  void setVolume(int32_t volume) override;

  std::shared_ptr<Movie> snd;
  QString soundFile;

 private:
  MoviePlayer& player;
  soundOpener& opener;
};

}  // namespace quillet
