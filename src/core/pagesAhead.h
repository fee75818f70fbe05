#pragma once
// Faults in the pages of a large buffer on a worker thread, a stretch ahead of where the event
// loop is writing it, so that the writer finds them ready: a fresh page costs a fault and the
// zeroing of its memory, and for a text of megabytes read from a connection these cost more
// than all the rest of its reading (on a virtual machine, several times more), on the turns that
// hold up the answer to its sender.
//
// The pages keep what they hold: nothing is written to them, the kernel only makes them present
// (MADV_POPULATE_WRITE; where the kernel lacks it, nothing happens). The stretch ahead is at
// most as long as what has been written, so room that is never written takes at most as much
// memory again as the text does.
//
// The buffer must stay allocated while it is followed; the destructor (and follow()) wait for a
// stretch in progress. On the event-loop thread.
#include <QtGlobal>
#include <algorithm>
#include <memory>

class QSemaphore;

namespace quillet {

class pagesAhead {
 public:
  // The longest stretch made ready ahead of the writer, and the least worth a worker's turn.
  static constexpr qsizetype kAhead = qsizetype{4} << 20;
  static constexpr qsizetype kLeast = qsizetype{1} << 20;

  pagesAhead();
  ~pagesAhead();
  pagesAhead(const pagesAhead&) = delete;
  pagesAhead& operator=(const pagesAhead&) = delete;

  // Follows the buffer [data, data + bytes), which is written from its start; stops following
  // the one before.
  void follow(const void* data, qsizetype bytes);
  // The first `bytes` of the followed buffer are written: asks for the next stretch once what
  // is ready ahead runs short and the worker is free.
  void written(qsizetype bytes);
  // Waits for the stretch in progress, if any.
  void wait();
  // The bytes made present (or being made present) beyond what is written.
  qsizetype ahead() const { return std::max<qsizetype>(0, asked - lastWritten); }
  // Gives back the pages beyond the written ones that were made present ahead (the writing is
  // over): their memory goes back to the system, and the buffer's room reads as zeros there.
  void release();

 private:
  const char* base = nullptr;
  qsizetype size = 0;
  qsizetype asked = 0;  // the pages up to here are ready or being readied
  qsizetype lastWritten = 0;
  bool inFlight = false;
  std::shared_ptr<QSemaphore> finished;
};

}  // namespace quillet
