#include "core/backgroundSync.h"

#include <fcntl.h>
#include <unistd.h>

#include <QDeadlineTimer>
#include <QThread>
#include <QThreadPool>
#include <atomic>

namespace quillet {

namespace {

enum : int { idle = 0, running = 1, runningAndQueued = 2 };

void syncFileSystemOf(const QByteArray& folder) {
  // syncfs needs a descriptor that is really open (not O_PATH).
  const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;  // the folder is gone, and with it what there was to flush
  ::syncfs(fd);
  ::close(fd);
}

}  // namespace

struct backgroundSync::queue {
  std::atomic<int> state{idle};
  std::atomic<uint64_t> changes{0};  // changes so far
  std::atomic<uint64_t> covered{0};  // changes made before the last finished flush began
  std::function<void()> flush;       // set before the first flush starts, never changed after

  // The worker: flushes until no change came in while it flushed.
  static void run(const std::shared_ptr<queue>& q) {
    for (;;) {
      const uint64_t before = q->changes.load();
      q->flush();
      q->covered.store(before);
      int expected = running;
      if (q->state.compare_exchange_strong(expected, idle)) return;
      // A change came in during the flush; it may not be on the disk yet.
      q->state.store(running);
    }
  }
};

backgroundSync::backgroundSync(const QByteArray& folderPath)
    : backgroundSync(std::function<void()>([folderPath] { syncFileSystemOf(folderPath); })) {}

backgroundSync::backgroundSync(std::function<void()> flush) : queue_(std::make_shared<queue>()) {
  queue_->flush = std::move(flush);
}

backgroundSync::~backgroundSync() = default;

uint64_t backgroundSync::changed() {
  const uint64_t change = queue_->changes.fetch_add(1) + 1;
  int state = queue_->state.load();
  for (;;) {
    if (state == runningAndQueued) return change;
    const int next = state == idle ? running : runningAndQueued;
    if (queue_->state.compare_exchange_weak(state, next)) {
      if (next == running) QThreadPool::globalInstance()->start([q = queue_] { queue::run(q); });
      return change;
    }
  }
}

uint64_t backgroundSync::flushed() const { return queue_->covered.load(); }

bool backgroundSync::waitUntilIdle(int ms) const {
  const QDeadlineTimer deadline(ms);
  while (queue_->state.load() != idle) {
    if (deadline.hasExpired()) return false;
    QThread::msleep(1);
  }
  return true;
}

}  // namespace quillet
