#pragma once
// The application as the preferences window asks of it: the main settings, the window states,
// the sound table and the sayings file, and where the tab shown at closing is kept. It owns the
// window's lifetime at the end: a window still open when the application goes is closed with it.
// Event-loop thread only; `owner` outlives it.
#include "prefswindow/prefsWindowHost.h"

namespace quillet {

class app;

class appPrefsWindowHost : public prefsWindowHost {
 public:
  explicit appPrefsWindowHost(app& owner) : owner(owner) {}
  ~appPrefsWindowHost() override;

  ZQprefs& prefs() override;
  preferences& winStates() override;
  void fillSoundMenu(QComboBox& menu) override;
  void playNamedSound(const QString& name, int32_t volume) override;
  bool funnyFileExists() override;
  void setCurrentPrefGroup(int32_t tab) override;

 private:
  app& owner;
};

}  // namespace quillet
