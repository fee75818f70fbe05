/*
 * Passes each request of the preferences window on to the object of the application that holds the
 * answer, and keeps no copy, so every call sees the application's present state.
 */
#include "app/appPrefsWindowHost.h"

#include <QFileInfo>

#include "app/app.h"
#include "app/sounds.h"
#include "app/storageFolder.h"
#include "core/ZQprefs.h"
#include "prefswindow/WIndowPrefs.h"

namespace quillet {

appPrefsWindowHost::~appPrefsWindowHost() {
  // The window asks this host for the stores: it cannot outlive it.
  delete WIndowPrefs::current();
}

// The stores are not checked here, unlike the sound list: both must exist before the window asks.
ZQprefs& appPrefsWindowHost::prefs() { return *owner.prefs; }
preferences& appPrefsWindowHost::winStates() { return *owner.winStates; }

void appPrefsWindowHost::fillSoundMenu(QComboBox& menu) {
  // Without a sound list the menu is left as it came.
  if (owner.soundList) owner.soundList->fillSoundMenu(menu, QString());
}

void appPrefsWindowHost::playNamedSound(const QString& name, int32_t volume) {
  if (owner.soundList) owner.soundList->playNamedSound(name, volume);
}

bool appPrefsWindowHost::funnyFileExists() {
  return QFileInfo::exists(owner.folderStore->getFunnyFile());
}

void appPrefsWindowHost::setCurrentPrefGroup(int32_t tab) { owner.currentPrefGroup = tab; }

}  // namespace quillet
