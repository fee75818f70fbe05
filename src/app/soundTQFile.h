#pragma once
// A WAV file of a sounds folder, opened at its first play.
#include <QString>

#include "app/soundTQ.h"

namespace quillet {

class soundOpener;

class soundTQFile : public soundTQ {
 public:
  // Keeps the file; the volume stays 0 until setVolume.
  soundTQFile(const QString& file, soundOpener& opener);

  void load() override;

  QString soundFile;

 private:
  soundOpener& opener;
};

}  // namespace quillet
