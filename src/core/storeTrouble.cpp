/*
 * Collects failures of stored files in one process-wide state without a lock. Both setAside and
 * saveFailed end in record, which stores the event before calling the listener, so a take from
 * there already finds it. Taking the events does not re-arm saveFailed; only reset does.
 */
#include "core/storeTrouble.h"

#include <fcntl.h>
#include <stdio.h>

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <utility>

namespace quillet::storeTrouble {

namespace {

struct state {
  std::vector<event> events;
  std::function<void()> listener;
  bool saveFailureRecorded = false;
};

state& the() {
  static state s;
  return s;
}

void record(event e) {
  the().events.push_back(std::move(e));
  // Calls a copy, so a listener that replaces itself through setListener does not destroy the
  // function while it runs.
  if (auto listener = the().listener) listener();
}

// Renames without ever replacing what is there: the name is taken only when free.
bool renameToFreeName(const QString& from, const QString& to) {
  const QByteArray source = QFile::encodeName(from), target = QFile::encodeName(to);
  if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) ==
      0)
    return true;
  if (errno != EINVAL) return false;
  // A file system without the flag: look first, then rename.
  if (QFileInfo::exists(to) || QFileInfo(to).isSymLink()) {
    // Set by hand so that setAside sees a taken name as it does after renameat2, and tries the
    // next one.
    errno = EEXIST;
    return false;
  }
  return ::rename(source.constData(), target.constData()) == 0;
}

}  // namespace

QString setAside(const QString& file, const QString& reason) {
  QString keptAs;
  // With all 1000 names taken `keptAs` stays empty, and the event is recorded all the same.
  for (int n = 1; n <= 1000 && keptAs.isEmpty(); ++n) {
    const QString candidate =
        file + (n == 1 ? QStringLiteral(".damaged") : QStringLiteral(".damaged-%1").arg(n));
    if (renameToFreeName(file, candidate))
      keptAs = candidate;
    else if (errno != EEXIST)
      break;
  }
  record({event::kind::unreadable, file, keptAs, reason});
  return keptAs;
}

void saveFailed(const QString& file, const QString& reason) {
  if (the().saveFailureRecorded) return;
  the().saveFailureRecorded = true;
  record({event::kind::unwritable, file, QString(), reason});
}

std::vector<event> take() { return std::exchange(the().events, {}); }

void setListener(std::function<void()> listener) { the().listener = std::move(listener); }

void reset() {
  the().events.clear();
  the().saveFailureRecorded = false;
}

}  // namespace quillet::storeTrouble
