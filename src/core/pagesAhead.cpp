#include "core/pagesAhead.h"

#include <sys/mman.h>
#include <unistd.h>

#include <QSemaphore>
#include <QThreadPool>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>

namespace quillet {

namespace {

// Never deleted: a stretch still in progress at the end of the program ends with the process.
QThreadPool& workers() {
  static QThreadPool* const pool = [] {
    auto* made = new QThreadPool;
    made->setMaxThreadCount(2);
    return made;
  }();
  return *pool;
}

// Cleared once the kernel has said it cannot make pages present on request.
std::atomic<bool> kernelCan{true};

uintptr_t pageSize() {
  static const uintptr_t size = uintptr_t(::sysconf(_SC_PAGESIZE));
  return size;
}

}  // namespace

pagesAhead::pagesAhead() : finished(std::make_shared<QSemaphore>()) {}

pagesAhead::~pagesAhead() { wait(); }

void pagesAhead::follow(const void* data, qsizetype bytes) {
  wait();
  base = static_cast<const char*>(data);
  size = bytes;
  asked = 0;
  lastWritten = 0;
}

void pagesAhead::release() {
  wait();
  if (!base || asked <= lastWritten) return;
  // Whole pages after the one the last written byte (and the one after it) lies in.
  const uintptr_t page = pageSize();
  const uintptr_t from = (reinterpret_cast<uintptr_t>(base + lastWritten) + page) & ~(page - 1);
  const uintptr_t to = reinterpret_cast<uintptr_t>(base + asked) & ~(page - 1);
  if (to > from) ::madvise(reinterpret_cast<void*>(from), to - from, MADV_DONTNEED);
  asked = lastWritten;
}

void pagesAhead::wait() {
  if (!inFlight) return;
  finished->acquire();
  inFlight = false;
}

void pagesAhead::written(qsizetype bytes) {
  lastWritten = bytes;
#ifdef MADV_POPULATE_WRITE
  if (!base || asked >= size || !kernelCan.load(std::memory_order_relaxed)) return;
  const qsizetype ahead = std::clamp(bytes, kLeast, kAhead);
  if (asked - bytes >= ahead / 2) return;
  if (inFlight) {
    if (!finished->tryAcquire()) return;
    inFlight = false;
  }
  const qsizetype to = std::min(size, bytes + ahead);
  const qsizetype from = std::max(asked, bytes);
  asked = to;
  if (to <= from) return;
  // madvise takes whole pages: the first one around `from` is within the buffer's mapping.
  const uintptr_t start = reinterpret_cast<uintptr_t>(base + from) & ~(pageSize() - 1);
  const size_t length = size_t(reinterpret_cast<uintptr_t>(base + to) - start);
  inFlight = true;
  workers().start([start, length, done = finished] {
    if (::madvise(reinterpret_cast<void*>(start), length, MADV_POPULATE_WRITE) != 0 &&
        errno == EINVAL)
      kernelCan = false;
    done->release();
  });
#else
  (void)bytes;
#endif
}

}  // namespace quillet
