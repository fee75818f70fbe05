#pragma once
// The processor time the calling thread has used: the work it has done, without the time it
// waited for the processor while the machine was busy with other work.
#include <time.h>

#include <QtGlobal>

namespace quillet::threadWork {

inline qint64 nanoseconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return qint64{t.tv_sec} * 1'000'000'000 + t.tv_nsec;
}

inline qint64 milliseconds() { return nanoseconds() / 1'000'000; }

}  // namespace quillet::threadWork
