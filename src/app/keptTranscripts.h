#pragma once
// Received text an earlier run left in the data folder instead of an archive: the transcript's
// file of text out of view (kept on purpose by a quit whose archive could not be stored, or left
// by a crash), with the name of its peer in "<file> from" and, when the transcript had an archive
// already that the file holds all of, its id in "<file> archive"; and the files of alert windows'
// conversations a crash left (their writer unknown). It was answered "+", so it is never removed
// before it is stored: the start renames each aside as "kept transcript N" (so that this run's
// transcript and windows use their usual names), and once the main window exists it is stored
// in the archive (as an update of the archive it names, else as a new one), one after the other,
// each as soon as the disk has room for it (its size and
// the floor received files keep); until then it looks again every lookAgainMilliseconds and
// tells the person, once, that it waits. A file that was stored goes once its archive is on the
// disk (the store brings what it writes there on a worker; this waits for a flush of its own),
// and the person is told; one whose archive fails stays for the next start. Event-loop thread
// only.
#include <QString>
#include <QStringList>
#include <QTimer>
#include <functional>
#include <memory>

#include "messages/attachmentsStuff.h"

namespace quillet {

class keptTranscripts {
 public:
  // Stores `file` (plain text, `from` its peer, may be empty) in the archive, a piece at a time:
  // as an update of `archived` (the id of the archive it holds all of; empty for none) while that
  // is stored, else as a new archive; `done` once, with the empty text when it was stored, else
  // why not.
  using archiver =
      std::function<void(const QString& file, const QString& from, const QString& archived,
                         std::function<void(const QString& failure)> done)>;

  // `dataFolder`: where the files lie.
  explicit keptTranscripts(QString dataFolder);
  keptTranscripts(const keptTranscripts&) = delete;
  keptTranscripts& operator=(const keptTranscripts&) = delete;

  // Renames what an earlier run left aside; empty leftovers simply go. Before anything of this
  // run makes the transcript's or an alert window's file.
  void setAside();
  // From now on the files set aside are archived through `archive`, the first one now when the
  // disk has room.
  void start(archiver archive);
  // Looks for room again (the timer's look).
  void lookAgain();
  // The files set aside that are not stored yet, first to be stored first.
  const QStringList& waiting() const { return files; }

  // Told what the person should hear (a stored transcript, one that waits for room): shown after
  // the start-up, never inside the handling of an arrival.
  std::function<void(const QString& message, const QString& explanation)> tell;
  attachmentsStuff::freeSpaceProbe freeBytes = attachmentsStuff::freeBytesOf;
  // Brings all that was written on the file system of `folder` to the disk, off the event loop,
  // then calls `then` on the event loop (not once this is gone).
  using diskFlush = std::function<void(const QString& folder, std::function<void()> then)>;
  diskFlush flushDisk = flushOnWorker;
  static void flushOnWorker(const QString& folder, std::function<void()> then);

  static constexpr int lookAgainMilliseconds = 10'000;
  // In the data folder: a transcript set aside, this and a number; its peer in "<name> from", the
  // id of its archive in "<name> archive".
  static constexpr const char* keptName = "kept transcript";

 private:
  // Renames `name` (and the files beside it, `name` + " from" and " archive", when `withBeside`)
  // aside, or removes them when empty.
  void moveAside(const QString& name, bool withBeside);
  void next();
  void stored(const QString& file, const QString& failure);
  // Removes `file`, stored and on the disk, and goes on to the next.
  void removeStored(const QString& file);

  QString folder;
  QStringList files;
  archiver archive;
  bool archiving = false;
  bool toldWaiting = false;
  QTimer look;
  std::shared_ptr<bool> alive = std::make_shared<bool>(true);
};

}  // namespace quillet
