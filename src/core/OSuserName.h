#pragma once
// The name of the user this program runs for, as the system's account database holds it.
#include <QString>

namespace quillet::OSuserName {

// The user's full name: OSUserNameOSX(false).
QString OSUserName();

// The login name when `shortName` is true; otherwise the full name, which is the first
// comma-separated field of the account's GECOS text, or the login name when that field is blank.
// The empty text when the account cannot be looked up.
QString OSUserNameOSX(bool shortName);

// The full name that a GECOS text gives: its first comma field without surrounding blanks, or
// `loginName` when that is empty.
QString fullNameFromGecos(const QString& gecos, const QString& loginName);

}  // namespace quillet::OSuserName
