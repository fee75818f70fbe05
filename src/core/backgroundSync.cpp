#include "core/backgroundSync.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDeadlineTimer>
#include <QHash>
#include <QMutex>
#include <QThread>
#include <QThreadPool>
#include <atomic>

namespace quillet {

namespace {

enum : int { idle = 0, running = 1, runningAndQueued = 2 };

// How long a flush waits for more changes before it starts: a burst of writes (a message and its
// envelope, on both sides of a delivery) then costs one flush and one wake-up of a worker.
constexpr unsigned gatherMs = 2;

}  // namespace

struct backgroundSync::queue {
  std::atomic<int> state{idle};
  std::function<void()> flush;  // set before the first flush starts, never changed after
  int folderFd = -1;            // what a syncfs flush syncs, closed with the queue

  ~queue() {
    if (folderFd >= 0) ::close(folderFd);
  }

  // The worker: flushes until no change came in while it flushed.
  static void run(const std::shared_ptr<queue>& q) {
    for (;;) {
      QThread::msleep(gatherMs);
      q->flush();
      int expected = running;
      if (q->state.compare_exchange_strong(expected, idle)) return;
      // A change came in during the flush; it may not be on the disk yet.
      q->state.store(running);
    }
  }

  // The one queue of the file system holding `folder` (a flush covers all of it), shared by every
  // folder of that file system; null when the folder cannot be opened.
  static std::shared_ptr<queue> ofFileSystem(const QByteArray& folder) {
    // syncfs needs a descriptor that is really open (not O_PATH).
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    struct stat st {};
    if (fd < 0) return nullptr;
    if (::fstat(fd, &st) != 0) {
      ::close(fd);
      return nullptr;
    }
    static QMutex lock;
    static QHash<dev_t, std::weak_ptr<queue>> queues;
    QMutexLocker locked(&lock);
    std::shared_ptr<queue> q = queues.value(st.st_dev).lock();
    if (q) {
      ::close(fd);
      return q;
    }
    q = std::make_shared<queue>();
    q->folderFd = fd;
    q->flush = [raw = q.get()] { ::syncfs(raw->folderFd); };
    queues.insert(st.st_dev, q);
    return q;
  }
};

backgroundSync::backgroundSync(const QByteArray& folderPath) : folder_(folderPath) {}

backgroundSync::backgroundSync(std::function<void()> flush) : queue_(std::make_shared<queue>()) {
  queue_->flush = std::move(flush);
}

backgroundSync::~backgroundSync() = default;

void backgroundSync::changed() {
  // The folder may be made after its writer: the file system is known at the first change.
  if (!queue_) queue_ = queue::ofFileSystem(folder_);
  if (!queue_) return;  // the folder is gone, and with it what there was to flush
  int state = queue_->state.load();
  for (;;) {
    if (state == runningAndQueued) return;
    const int next = state == idle ? running : runningAndQueued;
    if (queue_->state.compare_exchange_weak(state, next)) {
      if (next == running) QThreadPool::globalInstance()->start([q = queue_] { queue::run(q); });
      return;
    }
  }
}

bool backgroundSync::waitUntilIdle(int ms) const {
  const QDeadlineTimer deadline(ms);
  while (queue_ && queue_->state.load() != idle) {
    if (deadline.hasExpired()) return false;
    QThread::msleep(1);
  }
  return true;
}

}  // namespace quillet
