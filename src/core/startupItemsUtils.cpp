/*
 * Turns the launch flag into the presence or absence of one autostart file. Switching on builds
 * the Exec value first and then replaces the file in one step; switching off deletes it. Failures
 * are logged and go no further.
 */
#include "core/startupItemsUtils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include "core/appContext.h"
#include "core/betaStuff.h"
#include "core/logger.h"

namespace quillet::startupItemsUtils {

namespace {

void logFailure(const QString& text) {
  if (auto* l = theApp().theLog) l->log(3, QStringLiteral("startupItems"), text);
}

bool writeEntry(const QString& program) {
  // The Exec value is worked out before the disk is touched, so a path that cannot be written
  // leaves an earlier entry in place.
  const QString exec = execLine(program);
  if (exec.isEmpty()) return false;
  const QString path = autostartFilePath();
  if (!QDir().mkpath(QFileInfo(path).absolutePath())) return false;
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return false;
  const QString text = QStringLiteral(
                           "[Desktop Entry]\n"
                           "Type=Application\n"
                           "Name=Quillet 5\n"
                           "Exec=") +
                       exec + QStringLiteral("\nTerminal=false\n");
  file.write(text.toUtf8());
  // QSaveFile remembers a failed write and then refuses to commit, so this one result covers the
  // write above as well, and the old file stays until the commit succeeds.
  return file.commit();
}

}  // namespace

QString autostartFilePath() {
  return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
         QStringLiteral("/autostart/quillet5.desktop");
}

QString execLine(const QString& program) {
  QString quoted = QStringLiteral("\"");
  for (const QChar c : program) {
    const char16_t u = c.unicode();
    // A line break would end the Exec value and begin a new line of the entry.
    if (u < 0x20 || u == 0x7F) return QString();
    switch (u) {
      // Escaped inside the quotes with a backslash, and that backslash escaped once more by the
      // string rule of the file, which is undone first.
      case u'"':
      case u'`':
      case u'$':
        // The literal is two backslashes, so $ is stored as \\$; the string rule makes that \$,
        // and the quoting rule makes it $.
        quoted += QStringLiteral("\\\\");
        quoted += c;
        break;
      case u'\\':
        // One backslash becomes four, because each of the two rules halves the number.
        quoted += QStringLiteral("\\\\\\\\");
        break;
      case u'%':  // a literal percent sign, not a field code
        quoted += QStringLiteral("%%");
        break;
      default:
        quoted += c;
    }
  }
  return quoted + QStringLiteral("\" --autostart");
}

void startupItemsUtilsSetStartupState(const QString& appFile, const startupItemsState& state) {
  try {
    if (state.launch) {
      const QString program = QFileInfo(appFile).absoluteFilePath();
      if (appFile.isEmpty() || !writeEntry(program)) {
        logFailure(QStringLiteral("could not write the autostart entry ") + autostartFilePath());
      }
    } else {
      QFile entry(autostartFilePath());
      // Removing a file that is not there also fails, so only an entry that still exists counts as
      // an error.
      if (!entry.remove() && QFileInfo::exists(entry.fileName())) {
        logFailure(QStringLiteral("could not remove the autostart entry ") + entry.fileName());
      }
    }
  } catch (const std::exception& e) {
    betaStuff::betaException(e, QStringLiteral("startupItemsUtilsSetStartupState"));
  }
}

}  // namespace quillet::startupItemsUtils
