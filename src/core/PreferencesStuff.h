#pragma once
// Where the program keeps its files, and the item order of ordered settings stores.
//
// The folders follow the XDG base directories (per user; a missing one is made, mode 0700):
//   data folder          $XDG_DATA_HOME (normally ~/.local/share): the storage folder
//                        "Quillet 5" is made in it
//   app-support folder   the same folder: the destination list lies beside "Quillet 5", per
//                        user, never shared between users
//   settings folder      $XDG_CONFIG_HOME (normally ~/.config)
// When the system names no such folder, the home folder stands in.
#include <QString>
#include <optional>

#include "core/hash.h"
#include "core/list.h"

namespace quillet::PreferencesStuff {

QString preferencesGetOSPrefsFolder();
QString preferencesGetOSDataFolder();
QString preferencesGetOSAppSupportFolder();

// The names that `store` holds under "_", split at TAB (an empty "_" gives an empty list);
// nothing when the store has no "_".
std::optional<list> prefrencesGetOrder(hash& store);

}  // namespace quillet::PreferencesStuff
