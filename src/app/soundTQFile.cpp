/*
 * Fills the inherited sound from the opener on load; an empty file name leaves it untouched.
 */
#include "app/soundTQFile.h"

#include "app/Sound.h"
#include "app/soundOpener.h"

namespace quillet {

soundTQFile::soundTQFile(const QString& file, soundOpener& opener)
    : soundFile(file), opener(opener) {}

void soundTQFile::load() {
  if (!soundFile.isEmpty()) snd = opener.openSound(soundFile);
}

}  // namespace quillet
