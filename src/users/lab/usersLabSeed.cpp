// Gives a seeded lab peer (one that appLabSeed has made) who may administer it and the recipient
// groups it starts with. Run inside the lab peer, it writes into the Data folder of that peer's
// storage folder ($XDG_DATA_HOME/Quillet 5/Data):
//   usersLabSeed [--admins NAMES] [--group NAME MEMBERS]...
// --admins NAMES          the networking setting "adminNames" (names joined by ";")
// --group NAME MEMBERS    a group NAME whose members are MEMBERS (names joined by ";")
// --help, -h              prints this usage (exit 0); any other argument it does not take prints
//                         it too (exit 2); either way nothing is written
#include <QCoreApplication>
#include <QDir>
#include <cstdio>

#include "core/PreferencesStuff.h"
#include "core/ZQnetworking.h"
#include "core/aHash.h"
#include "transport/lab/labToolUsage.h"
#include "users/ZQgroups.h"

using namespace quillet;

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  const QStringList args = application.arguments();
  constexpr const char* usage = "usage: usersLabSeed [--admins NAMES] [--group NAME MEMBERS]...\n";
  QString admins;
  bool adminsGiven = false;
  aHash groups;
  // An option where a value belongs ("--admins --help") is no name.
  const auto values = [&args](qsizetype i, qsizetype n) {
    if (i + n >= args.size()) return false;
    for (qsizetype k = 1; k <= n; ++k)
      if (labToolUsage::isOption(args[i + k].toStdString())) return false;
    return true;
  };
  for (qsizetype i = 1; i < args.size(); ++i) {
    if (args[i] == "--admins" && values(i, 1)) {
      admins = args[++i];
      adminsGiven = true;
    } else if (args[i] == "--group" && values(i, 2)) {
      groups.set(args[i + 1], args[i + 2]);
      i += 2;
    } else {
      return labToolUsage::refuse(args[i].toStdString(), usage);
    }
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
