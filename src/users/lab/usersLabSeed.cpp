// Gives a seeded lab peer (one that appLabSeed has made) who may administer it and the recipient
// groups it starts with. Run inside the lab peer, it writes into the Data folder of that peer's
// storage folder ($XDG_DATA_HOME/Quillet 5/Data):
//   usersLabSeed [--admins NAMES] [--group NAME MEMBERS]...
// --admins NAMES          the networking setting "adminNames" (names joined by ";")
// --group NAME MEMBERS    a group NAME whose members are MEMBERS (names joined by ";")
#include <QCoreApplication>
#include <QDir>
#include <cstdio>

#include "core/PreferencesStuff.h"
#include "core/ZQnetworking.h"
#include "core/aHash.h"
#include "users/ZQgroups.h"

using namespace quillet;

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  const QStringList args = application.arguments();
  QString admins;
  bool adminsGiven = false, usage = false;
  aHash groups;
  for (qsizetype i = 1; i < args.size() && !usage; ++i) {
    if (args[i] == "--admins" && i + 1 < args.size()) {
      admins = args[++i];
      adminsGiven = true;
    } else if (args[i] == "--group" && i + 2 < args.size()) {
      groups.set(args[i + 1], args[i + 2]);
      i += 2;
    } else {
      usage = true;
    }
  }
  if (usage) {
    std::fprintf(stderr, "usage: usersLabSeed [--admins NAMES] [--group NAME MEMBERS]...\n");
    return 2;
  }
  // The peer's folders are appLabSeed's to make, private as the program makes them.
  const QString data = QDir(PreferencesStuff::preferencesGetOSDataFolder())
                           .filePath(QStringLiteral("Quillet 5/Data"));
  if (!QDir(data).exists()) {
    std::fprintf(stderr, "%s is missing: run appLabSeed first\n", qPrintable(data));
    return 1;
  }
  if (adminsGiven) {
    ZQnetworking networking(data);
    networking.set(QStringLiteral("adminNames"), admins);
    networking.save();
  }
  if (groups.len() > 0) {
    ZQgroups store(data);
    store.setAllGroups(groups, true);
  }
  std::printf("seeded %s\n", qPrintable(data));
  return 0;
}
