#pragma once
// The start-up's look at the system firewall: when the firewall's settings (a property list)
// say it is on and none of its enabled rules opens the listening port, the user is told which
// port to open. Nothing is changed and nothing is stored.
//
// This system keeps no such settings file: machinePreferencesFolder is empty here, so the check
// finds nothing to warn about. The reading is that of the file's own format, kept for a system
// that has one.
#include <QString>
#include <cstdint>

namespace quillet::firewallCheck {

inline constexpr const char* firewallFileName = "com.apple.sharing.firewall.plist";

// The machine-wide preferences folder that holds the firewall's settings; empty on this system.
QString machinePreferencesFolder();

// Checks `port` against the firewall settings file in `preferencesFolder`, showing the caution
// alert when the port is closed. A missing folder or file, a file that is no property list, or
// one that does not say the firewall is on, ends the check silently.
void checkFirewall(int32_t port, const QString& preferencesFolder = machinePreferencesFolder());

// Whether the settings of `file` leave `port` closed: "state" true and no rule with "enable" 1
// whose "port" list holds it.
bool portBlocked(const QString& file, int32_t port);

}  // namespace quillet::firewallCheck
