// Reads the enciphered identity of a lab peer, so that a lab test can see what the program stored
// there: run inside the peer (with the program stopped), it prints one "KEY=value" line for each
// KEY asked, from $XDG_DATA_HOME/Quillet 5/Data/identity, opened with the default store password
// as appLabSeed wrote it.
//   appLabIdentity KEY...
// Exits 1 when there is no identity to read. "--help" or "-h" prints this usage (exit 0); an
// argument beginning with "-", which no key does, prints it too (exit 2).
#include <QCoreApplication>
#include <QDir>
#include <cstdio>

#include "core/PreferencesStuff.h"
#include "core/userIdentity.h"
#include "transport/lab/labToolUsage.h"

using namespace quillet;

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  const QStringList keys = application.arguments().mid(1);
  constexpr const char* usage = "usage: appLabIdentity KEY...\n";
  if (auto status = labToolUsage::check(argc, argv, usage)) return *status;
  if (keys.isEmpty()) return labToolUsage::refuse("", usage);
  const QString data = QDir(PreferencesStuff::preferencesGetOSDataFolder())
                           .filePath(QStringLiteral("Quillet 5/Data"));
  if (!QFile::exists(QDir(data).filePath(QStringLiteral("identity")))) {
    std::fprintf(stderr, "no identity in %s\n", qPrintable(data));
    return 1;
  }
  // Without a stored name the file could not be read: no dialog, nothing written.
  userIdentity identity(data, [](QString&, const QString&) { return false; });
  if (identity.userCancel) {
    std::fprintf(stderr, "the identity in %s cannot be read\n", qPrintable(data));
    return 1;
  }
  for (const QString& key : keys)
    std::printf("%s=%s\n", qPrintable(key), qPrintable(identity.get(key).toString()));
  return 0;
}
