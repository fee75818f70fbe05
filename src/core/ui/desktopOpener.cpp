#include "core/ui/desktopOpener.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>

#include "core/SystemAlerts.h"
#include "core/betaStuff.h"

namespace quillet::desktopOpener {

namespace {

QString& programName() {
  static QString name = QStringLiteral("xdg-open");
  return name;
}

int& runningCount() {
  static int count = 0;
  return count;
}

// An address from a message can be as long as the message; the alert shows its start.
constexpr int shownLimit = 300;

void tellNoProgram(const QUrl& url) {
  // Shown from the event loop, after the opener's own signal has been dealt with.
  QTimer::singleShot(
      0, QCoreApplication::instance(), betaStuff::guardedSlot([address = shownAddress(url)] {
        SystemAlerts::SystemAlert(SystemAlerts::cautionAlert,
                                  QStringLiteral("No program is set to open \"%1\".").arg(address),
                                  QStringLiteral("Choose a program for such addresses in the "
                                                 "desktop's settings, then try again."));
      }));
}

}  // namespace

QString shownAddress(const QUrl& url) {
  QString text = url.isLocalFile() ? url.toLocalFile() : QString::fromLatin1(url.toEncoded());
  if (text.size() > shownLimit) text = text.left(shownLimit) + QChar(0x2026);
  return text;
}

void setProgram(const QString& program) { programName() = program; }

int running() { return runningCount(); }

bool openURL(const QUrl& url) {
  if (!url.isValid() || url.isEmpty()) return false;
  const QString opener = QStandardPaths::findExecutable(programName());
  if (opener.isEmpty()) {
    // No xdg-open here: the platform may still know a way of its own.
    if (QDesktopServices::openUrl(url)) return true;
    tellNoProgram(url);
    return false;
  }
  // QDesktopServices starts xdg-open detached and calls that success, so a desktop without a
  // handler would fail in silence; running it ourselves lets its exit code tell.
  auto* process = new QProcess(QCoreApplication::instance());  // deleted once it ends
  process->setProgram(opener);
  process->setArguments({QString::fromLatin1(url.toEncoded())});
  process->setProcessChannelMode(QProcess::ForwardedChannels);
  process->setStandardInputFile(QProcess::nullDevice());
  ++runningCount();
  auto ended = [process] {
    --runningCount();
    process->deleteLater();
  };
  QObject::connect(process, &QProcess::finished, process,
                   betaStuff::guardedSlot([url, ended](int code, QProcess::ExitStatus status) {
                     // A crash exit is the opener killed (the program quitting, say): nothing
                     // to tell about the address.
                     if (status == QProcess::NormalExit && code != 0) tellNoProgram(url);
                     ended();
                   }));
  QObject::connect(process, &QProcess::errorOccurred, process,
                   betaStuff::guardedSlot([url, ended](QProcess::ProcessError error) {
                     if (error != QProcess::FailedToStart) return;
                     tellNoProgram(url);
                     ended();
                   }));
  process->start();
  return true;
}

}  // namespace quillet::desktopOpener
