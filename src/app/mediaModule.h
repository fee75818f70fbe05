#pragma once
// What the program plays sounds with, kept in a library of its own (the media module) that is
// loaded with the first sound played. Qt Multimedia and the sound libraries under it are a sixth
// of the libraries the dynamic linker maps and relocates at every start, and a start that plays
// no sound, as most do, has no use for them. The module implements this interface and hands out
// its one instance through the C function named by entryName.
//
// Main thread only.
#include <QString>
#include <QStringList>
#include <memory>

#include "app/MoviePlayer.h"
#include "app/Sound.h"

namespace quillet {

class mediaModule {
 public:
  virtual ~mediaModule() = default;

  // Media objects are made only once qtMediaBackend::usable() said yes.
  // A WAV file or Qt resource (":/...") played with Qt's sound effect.
  virtual std::unique_ptr<Sound> makeSound(const QString& file) = 0;
  // A player for every other sound file.
  virtual std::unique_ptr<MoviePlayer> makeMoviePlayer() = 0;
  // Whether the machine has an audio output now.
  virtual bool hasAudioOutput() = 0;

  // The module's entry point: `extern "C" mediaModule* quilletMediaModule()`.
  static constexpr char entryName[] = "quilletMediaModule";
  using entryPoint = mediaModule* (*)();

  // The first of `files` that loads and has the entry point gives the module; null when none
  // does. Each call loads afresh: tests use it with files of their own.
  static mediaModule* load(const QStringList& files);
  // Where the program looks for its module: beside the program (a build), where it is
  // installed relative to the program, and where this build made it.
  static QStringList places();
  // load(places()), once per process.
  static mediaModule* loaded();
};

}  // namespace quillet
