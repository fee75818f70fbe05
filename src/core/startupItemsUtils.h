#pragma once
// Starting the program at login: the desktop's autostart entry
// $XDG_CONFIG_HOME/autostart/quillet5.desktop (normally under ~/.config), which runs
// `<program> --autostart`. The entry never asks the desktop to hide the program; hiding after a
// login start is the program's own doing (startupItemsState::inBackground).
#include <QString>

#include "core/startupItemsState.h"

namespace quillet::startupItemsUtils {

// Where the autostart entry of this program lives.
QString autostartFilePath();

// The Exec value that runs `program --autostart`, the program's path quoted and escaped as the
// desktop-entry format asks, so that blanks, quotes, "$", "%" and backslashes survive.
// Empty when the path holds a control character, which no Exec line can carry.
QString execLine(const QString& program);

// With `launch` on, writes the autostart entry for `appFile` (the program's own file; made
// absolute), atomically, replacing any earlier one; with it off, removes the entry. The entry is
// named for the program, not its path, so removing also takes away an entry that still names a
// moved copy. A failure to write or remove is logged at level 3 and not reported further.
void startupItemsUtilsSetStartupState(const QString& appFile, const startupItemsState& state);

}  // namespace quillet::startupItemsUtils
