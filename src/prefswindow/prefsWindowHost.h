#pragma once
// What the preferences window asks of the application: the main settings it edits, the
// window-states store that keeps its place, the sound table behind its three sound pop-ups, the
// sayings file its funnies box depends on, and where the tab shown at closing is remembered.
// The application implements it; tests give a fake. Event-loop thread only; the host outlives
// the window.
#include <QString>
#include <cstdint>

class QComboBox;

namespace quillet {

class ZQprefs;
class preferences;

class prefsWindowHost {
 public:
  virtual ~prefsWindowHost() = default;

  // The main settings store, which OK writes through applyChanges.
  virtual ZQprefs& prefs() = 0;
  // Where the window keeps its place, under "prefs".
  virtual preferences& winStates() = 0;

  // Appends the sound table's names, sorted, to `menu`, selecting none of them. A table without
  // sounds (no audio device) appends nothing.
  virtual void fillSoundMenu(QComboBox& menu) = 0;
  // Plays the named sound at `volume` (5 to 100); an unknown name, or no audio device, plays
  // nothing and reports nothing.
  virtual void playNamedSound(const QString& name, int32_t volume) = 0;

  // Whether the file of sayings shown above the transcript exists.
  virtual bool funnyFileExists() = 0;

  // The tab (0 to 5) shown when the window closed; the next opening starts there.
  virtual void setCurrentPrefGroup(int32_t tab) = 0;
};

}  // namespace quillet
