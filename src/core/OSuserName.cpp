/*
 * Looks up the account entry of the process's real user id and takes the login name or the full
 * name from it. Cutting the full name out of the GECOS text is a separate function without system
 * calls, so it can be tried on any text.
 */
#include "core/OSuserName.h"

#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace quillet::OSuserName {

QString OSUserName() { return OSUserNameOSX(false); }

QString OSUserNameOSX(bool shortName) {
  long size = sysconf(_SC_GETPW_R_SIZE_MAX);
  // sysconf gives -1 when the system states no size, and the buffer then starts at 16384 bytes.
  std::vector<char> buffer(size > 0 ? size_t(size) : 16384);
  passwd entry{};
  passwd* found = nullptr;
  // ERANGE means the entry did not fit, so the call is repeated with twice the room, up to 1 MiB:
  // from 16384 bytes that is six doublings. The strings in `entry` point into `buffer`, which must
  // therefore stay alive and unchanged until they are copied below.
  while (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == ERANGE &&
         buffer.size() < (1u << 20))
    buffer.resize(buffer.size() * 2);
  if (!found) return {};
  const QString login = QString::fromLocal8Bit(found->pw_name ? found->pw_name : "");
  if (shortName) return login;
  return fullNameFromGecos(QString::fromLocal8Bit(found->pw_gecos ? found->pw_gecos : ""), login);
}

QString fullNameFromGecos(const QString& gecos, const QString& loginName) {
  const QString name = gecos.section(u',', 0, 0).trimmed();
  return name.isEmpty() ? loginName : name;
}

}  // namespace quillet::OSuserName
