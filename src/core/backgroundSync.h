#pragma once
// Brings a folder's changes to the disk on a worker thread, so that the writer never waits for
// it. After a write (or a burst of them) the owner calls changed(): when no flush is running, one
// starts on the global thread pool; when one is running, one more is queued to follow it, and
// any number of further calls meanwhile add nothing to that. So at most one flush runs per
// owner, and every change is followed by a flush that began after it.
//
// A flush is syncfs of the folder's file system: one commit covers every file written since the
// last one, where a flush per file would pay a commit each. So every folder of one file system
// shares one queue (the message and envelope stores flush together), and a flush waits a moment
// (2 ms) before it starts, so that a burst of writes is flushed once. The worker shares nothing
// with the owners but the queue's state (atomic words) and a descriptor of a folder of the file
// system, held by the queue: an owner may go at any time, and a running flush ends by itself.
#include <QByteArray>
#include <functional>
#include <memory>

namespace quillet {

class backgroundSync {
 public:
  // Flushes the file system holding the folder `folderPath`.
  explicit backgroundSync(const QByteArray& folderPath);
  // Runs `flush` on the worker instead (for tests).
  explicit backgroundSync(std::function<void()> flush);
  ~backgroundSync();
  backgroundSync(const backgroundSync&) = delete;
  backgroundSync& operator=(const backgroundSync&) = delete;

  // Something in the folder changed: make sure a flush follows.
  void changed();
  // Waits up to `ms` milliseconds until no flush is running or queued; true when none is.
  bool waitUntilIdle(int ms) const;

 private:
  struct queue;
  QByteArray folder_;
  std::shared_ptr<queue> queue_;  // null until the first change, or for a folder that is gone
};

}  // namespace quillet
