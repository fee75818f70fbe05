// Makes the identity of a user who has run the program before, so that a lab copy of the program
// starts without its name dialog: run inside a lab peer, it writes the enciphered identity with
// NAME into the storage folder of that peer ($XDG_DATA_HOME/Quillet 5/Data/identity), making the
// folders private as the program does, with the identity's key kept for the next start as a run
// leaves it (so the network settings, with their defaults). Every other file the program makes
// itself, with its defaults, unless asked otherwise:
//   appLabSeed NAME [--no-alert-windows] [--log-level N] [--reminder-default TEXT]
//              [--archive-on-hangup] [--server] [--admin-names NAMES] [--user NAME]...
//              [--password TEXT [--lock-at-launch] [--idle-lock]] [--plain]
//              [--former-name NAME]... [--no-funnies] [--kept-text-limit MB]
//              [--no-archive-note]
// --no-alert-windows        new messages open no alert window (they go to the transcript)
// --archive-on-hangup       a hang-up and a quit archive the transcript
// --log-level N             the log keeps lines up to level N (4 by default; 5 adds deliveries
//                           of messages that are never returned, such as hang-ups)
// --reminder-default TEXT   the custom reminder dialog opens as TEXT says ("d1.0": in 1 minute)
// --archive-on-hangup       a received hang-up archives the transcript (asking for its note)
// --no-archive-note         a new archive asks for no note (the main setting
//                           "showWindowArchivesNote" off)
// --server                  the program serves the office (the networking setting "server")
// --admin-names NAMES       the administrators whose renames and settings the program takes
//                           (the networking setting "adminNames", names joined by ";")
// --user NAME               the list of users names NAME as a server's name list leaves a user
//                           whose server has since stopped serving: never heard from here, no
//                           address, no server recorded
// --password TEXT           the lock password is TEXT (Hide and Lock locks), and with
//   --lock-at-launch        it is asked at launch,
//   --idle-lock             the program locks at the idle timer's first test after the last
//                           activity (about ten seconds)
// --plain                   the program speaks plain, as in an office without a pass phrase
//                           (the networking setting "useEncryption" off)
// --no-funnies              the main window shows no line of sayings, so the controls below it
//                           keep their places (tests click them where the layout puts them)
// --kept-text-limit MB      one sender's text kept until it is archived or its window closed
//                           may take MB MiB (the main setting "keptTextLimitMB"), so that a lab
//                           reaches the bound within a short flood
// --former-name NAME        the user left NAME just now (the identity's "formerNames", newest
//                           first in the order given), as a rename or a reinstall leaves it
// --help, -h                prints this usage (exit 0); any other argument it does not take
//                           prints it too (exit 2); either way nothing is written
#include <sys/stat.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>

#include "core/PreferencesStuff.h"
#include "core/ZQnetworking.h"
#include "core/ZQprefs.h"
#include "core/dateUtilities.h"
#include "core/nameRules.h"
#include "core/notifyParams.h"
#include "core/storeKeyWrap.h"
#include "core/userIdentity.h"
#include "directory/XJdestinationList.h"
#include "transport/XJnode.h"
#include "transport/lab/labToolUsage.h"

using namespace quillet;

namespace {

bool makePrivateFolder(const QString& path) {
  return ::mkdir(QFile::encodeName(path).constData(), 0700) == 0 || QDir(path).exists();
}

// A user's name where one belongs: "--help" keeps to the name rule, but it is no one's name.
bool isName(const QString& argument) {
  return !labToolUsage::isOption(argument.toStdString()) && nameRules::isValidUserName(argument);
}

constexpr const char* usageText =
    "usage: appLabSeed NAME [--no-alert-windows] [--log-level N] [--reminder-default TEXT] "
    "[--archive-on-hangup] [--server] [--admin-names NAMES] [--user NAME]... "
    "[--password TEXT [--lock-at-launch] [--idle-lock]] [--plain] [--former-name NAME]... "
    "[--no-funnies] [--kept-text-limit MB] [--no-archive-note]\n";

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  const QStringList args = application.arguments();
  if (args.size() < 2 || !isName(args[1]))
    return labToolUsage::refuse(args.value(1).toStdString(), usageText);
  bool quiet = false, archiveOnHangup = false, server = false, plain = false, noFunnies = false,
       noNote = false;
  int logLevel = 0, keptTextLimit = 0;
  QString reminder, password, adminNames;
  QStringList users, formerNames;
  bool atLaunch = false, idle = false;
  for (qsizetype i = 2; i < args.size(); ++i) {
    if (args[i] == "--no-alert-windows")
      quiet = true;
    else if (args[i] == "--log-level" && i + 1 < args.size())
      logLevel = args[++i].toInt();
    else if (args[i] == "--reminder-default" && i + 1 < args.size())
      reminder = args[++i];
    else if (args[i] == "--archive-on-hangup")
      archiveOnHangup = true;
    else if (args[i] == "--server")
      server = true;
    else if (args[i] == "--admin-names" && i + 1 < args.size())
      adminNames = args[++i];
    else if (args[i] == "--user" && i + 1 < args.size() && isName(args[i + 1]))
      users << args[++i];
    else if (args[i] == "--password" && i + 1 < args.size())
      password = args[++i];
    else if (args[i] == "--lock-at-launch")
      atLaunch = true;
    else if (args[i] == "--idle-lock")
      idle = true;
    else if (args[i] == "--plain")
      plain = true;
    else if (args[i] == "--no-funnies")
      noFunnies = true;
    else if (args[i] == "--no-archive-note")
      noNote = true;
    else if (args[i] == "--kept-text-limit" && i + 1 < args.size() && args[i + 1].toInt() > 0)
      keptTextLimit = args[++i].toInt();
    else if (args[i] == "--former-name" && i + 1 < args.size() && isName(args[i + 1]))
      formerNames << args[++i];
    else
      return labToolUsage::refuse(args[i].toStdString(), usageText);
  }
  const QString storage =
      QDir(PreferencesStuff::preferencesGetOSDataFolder()).filePath(QStringLiteral("Quillet 5"));
  const QString data = QDir(storage).filePath(QStringLiteral("Data"));
  if (!makePrivateFolder(storage) || !makePrivateFolder(data)) {
    std::fprintf(stderr, "cannot make %s\n", qPrintable(data));
    return 1;
  }
  userIdentity identity(data, [&args](QString& name, const QString&) {
    name = args[1];
    return true;
  });
  if (identity.userCancel) return 1;
  if (!password.isEmpty()) {
    identity.setPassword(password);
    identity.set(QStringLiteral("usePassword"), true);
    identity.set(QStringLiteral("onLaunch"), atLaunch);
    identity.set(QStringLiteral("onInactive"), idle);
    identity.set(QStringLiteral("passTime"), int32_t(0));
  }
  if (!formerNames.isEmpty()) {
    // Written as the program keeps a name it left: "NAME/seconds", newest first.
    QStringList items;
    const qint64 now = qint64(dateUtilities::nowTotalSeconds());
    for (const QString& former : std::as_const(formerNames))
      items << QStringLiteral("%1/%2").arg(former).arg(now);
    identity.set(QString::fromLatin1(XJnode::formerNamesKey), items.join(u';'));
  }
  identity.save();
  if (server || plain || !adminNames.isEmpty()) {
    ZQnetworking networking(data);
    if (server) networking.set(QStringLiteral("server"), true);
    if (plain) networking.set(QStringLiteral("useEncryption"), false);
    if (!adminNames.isEmpty()) networking.set(QStringLiteral("adminNames"), adminNames);
    networking.save();
  }
  // As a run of the program would, keeps the pass phrase's and the identity's keys for the next
  // start.
  if (ZQnetworking networking(data); networking.get(QStringLiteral("useEncryption")).toBool()) {
    const QString netPass = networking.get(QStringLiteral("netPass")).toString();
    storeKeyWrap::keepPassPhrase(
        QDir(data).filePath(QString::fromLatin1(ZQnetworking::keptKeyName)), netPass);
    storeKeyWrap::keep(QDir(data).filePath(QString::fromLatin1(userIdentity::keptKeyName)),
                       identity.storePassword, netPass);
  }
  if (quiet || logLevel > 0 || !reminder.isEmpty() || archiveOnHangup || noFunnies ||
      keptTextLimit > 0 || noNote) {
    ZQprefs prefs(storage);
    if (quiet)
      prefs.set(QStringLiteral("notifyAlert"),
                std::make_shared<notifyParams>(false, true, false, true,
                                               QStringLiteral("Quillet New"), 90));
    if (logLevel > 0) prefs.set(QStringLiteral("logLevel"), int32_t(logLevel));
    if (!reminder.isEmpty()) prefs.set(QStringLiteral("reminderDefault"), reminder);
    if (archiveOnHangup) prefs.set(QStringLiteral("archiveOnHangup"), true);
    if (noFunnies) prefs.set(QStringLiteral("showFunnies"), false);
    if (noNote) prefs.set(QStringLiteral("showWindowArchivesNote"), false);
    if (keptTextLimit > 0) prefs.set(QStringLiteral("keptTextLimitMB"), int32_t(keptTextLimit));
    prefs.save();
  }
  if (!users.isEmpty()) {
    // The deleted names and notes of this list are the seed's own: the program keeps its own.
    QTemporaryDir scratch;
    XJdestinationList known(
        QDir(PreferencesStuff::preferencesGetOSAppSupportFolder()).filePath("Quillet 5 users"),
        scratch.filePath("deleted names"), scratch.filePath("notes"), nullptr);
    for (const QString& user : std::as_const(users)) {
      std::shared_ptr<XJdestination> dest;
      known.makeIfNotDefined(user, dest, QStringLiteral("linux"), QStringLiteral("5.0"), QString(),
                             dateUtilities::nowTotalSeconds());
    }
    known.save();
  }
  std::printf("identity of %s in %s\n", qPrintable(args[1]), qPrintable(data));
  return 0;
}
