// The archive's lab tool, run inside a lab peer (seed before appLabSeed makes the user, whose
// settings this tool cannot read whole):
//   archiveLabSeed seed COUNT NEEDLE [WRITERS]
//     turns "archive on hang-up" on and fills the peer's archive with COUNT transcripts in ten
//     folders of the user's and the Trash (archiveSeeder), NEEDLE in the one a search from "In"
//     reaches last; prints "last ID FOLDER", "first N NAME" (the first user folder) and the time it
//     took; WRITERS threads write at once (4 by default);
//   archiveLabSeed long ID MEGABYTES NEEDLE
//     writes one archived transcript ID of MEGABYTES MB in "In", NEEDLE in its first and its last
//     megabyte (archiveSeeder::seedLong), with the Trash emptied at each quit; prints "saved
//     sha256 HEX", the digest of the text as Save As writes it;
//   archiveLabSeed show ID
//     prints where the stored transcript ID is, "folder N status S" ("6" once read), or "none"
//     once deleted;
//   archiveLabSeed lock PASSWORD
//     (after appLabSeed) sets the user's lock password and asks for it at every launch.
// "--help" or "-h" prints this usage (exit 0); an argument beginning with "-" where a mode, a
// number or an id belongs prints it too (exit 2), and nothing is written.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <cstdio>

#include "archive/ZQfolders.h"
#include "archive/lab/archiveSeeder.h"
#include "core/PreferencesStuff.h"
#include "core/SerializableStuff.h"
#include "core/ZQprefs.h"
#include "core/dateUtilities.h"
#include "core/fHash.h"
#include "core/serializableFactory.h"
#include "core/userIdentity.h"
#include "messages/XJenvelope.h"
#include "transport/lab/labToolUsage.h"

using namespace quillet;

namespace {

class envelopeFactory : public serializableFactory {
 public:
  envelopeFactory() {
    SerializableStuff::RegisterSerializableFactory(QStringLiteral("XJen"), this);
  }
  std::shared_ptr<Serializable> serializableFactoryNew(const QString&) override {
    return std::make_shared<XJenvelope>();
  }
};

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  const QStringList args = application.arguments();
  constexpr const char* usage =
      "usage: archiveLabSeed seed COUNT NEEDLE [WRITERS] | long ID MEGABYTES NEEDLE | show ID | "
      "lock PASSWORD\n";
  for (qsizetype i = 1; i < args.size(); ++i) {
    // A needle or a password is free text: it may begin with "-".
    const bool freeText = (i == 3 && args[1] == "seed") || (i == 4 && args[1] == "long") ||
                          (i == 2 && args[1] == "lock");
    if (!freeText && labToolUsage::isOption(args[i].toStdString()))
      return labToolUsage::refuse(args[i].toStdString(), usage);
  }
  const QString storage =
      QDir(PreferencesStuff::preferencesGetOSDataFolder()).filePath(QStringLiteral("Quillet 5"));
  const QString data = QDir(storage).filePath(QStringLiteral("Data"));
  // Private, as the program makes them; appLabSeed runs after this and finds them.
  const auto makeFolders = [&] {
    for (const QString& folder : {storage, data})
      if (!QDir().mkpath(folder) ||
          !QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner)) {
        std::fprintf(stderr, "cannot make %s\n", qPrintable(folder));
        return false;
      }
    return true;
  };
  if ((args.size() == 4 || args.size() == 5) && args[1] == "seed") {
    if (!makeFolders()) return 1;
    ZQprefs prefs(storage);
    prefs.set(QStringLiteral("archiveOnHangup"), true);
    prefs.save();
    QElapsedTimer clock;
    clock.start();
    const double newest = dateUtilities::nowTotalSeconds() - 3600;
    archiveSeeder seeder(data, args[2].toInt(), 10, newest);
    const archiveSeeder::outcome out = seeder.seed(args[3], args.value(4, "4").toInt());
    if (!out.error.isEmpty()) {
      std::fprintf(stderr, "%s\n", qPrintable(out.error));
      return 1;
    }
    ZQfolders folders(data);
    std::printf("last %s %s\nfirst %d %s\nseeded %d in %.1f s\n", qPrintable(out.lastID),
                qPrintable(out.lastFolder), folders.getFolderID(archiveSeeder::folderName(1)),
                qPrintable(archiveSeeder::folderName(1)), args[2].toInt(),
                double(clock.elapsed()) / 1000);
    return 0;
  }
  if (args.size() == 5 && args[1] == "long") {
    if (!makeFolders()) return 1;
    // The Trash is emptied at each quit.
    ZQprefs prefs(storage);
    prefs.set(QStringLiteral("trashOptions"), int32_t(-1));
    prefs.save();
    archiveSeeder seeder(data, 1, 0, dateUtilities::nowTotalSeconds() - 60);
    QByteArray digest;
    const QString error = seeder.seedLong(args[2], args[3].toInt(), args[4], &digest);
    if (!error.isEmpty()) {
      std::fprintf(stderr, "%s\n", qPrintable(error));
      return 1;
    }
    std::printf("saved sha256 %s\n", digest.constData());
    return 0;
  }
  if (args.size() == 3 && args[1] == "show") {
    envelopeFactory factory;
    fHash envelopes(QDir(data).filePath(QStringLiteral("envelopes")));
    auto envelope = std::dynamic_pointer_cast<XJenvelope>(envelopes.get(args[2]).toObject());
    if (!envelope) {
      std::printf("none\n");
    } else {
      std::printf("folder %d status %s\n", envelope->folderID, qPrintable(envelope->status));
    }
    return 0;
  }
  if (args.size() == 3 && args[1] == "lock") {
    userIdentity identity(data, [](QString&, const QString&) { return false; });
    if (identity.userCancel || !identity.setPassword(args[2])) {
      std::fprintf(stderr, "no identity to lock\n");
      return 1;
    }
    identity.set(QStringLiteral("usePassword"), true);
    identity.setSave(QStringLiteral("onLaunch"), true);
    return 0;
  }
  return labToolUsage::refuse(args.value(1).toStdString(), usage);
}
