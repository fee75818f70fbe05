#pragma once
// Writes one zlib stream (RFC 1950) into an open file, deflating blocks of the input on several
// cores at once. Each block is deflated on its own, primed with the last 32 KiB of the block
// before it, and ends on a byte boundary (a sync flush) except the last, which ends the stream;
// the blocks' outputs are written in order between the zlib header and the checksum of the
// whole. The result is one ordinary stream that any zlib reader inflates, while packing runs
// about as many times faster as there are free cores.
//
// Memory: at most twice as many blocks as workers are held at once, input and output.
// A deflater is used by one thread; its workers touch only the blocks handed to them.
#include <QByteArray>
#include <QThreadPool>
#include <cstdint>
#include <deque>
#include <future>
#include <memory>

#include "messages/fileDescriptor.h"

namespace quillet {

class parallelDeflater {
 public:
  // Bytes of input per block.
  static constexpr int64_t blockSize = 256 * 1024;

  // Writes to `file` (not owned; it must outlive the deflater) at zlib `level`.
  parallelDeflater(const fileDescriptor& file, int level);
  ~parallelDeflater();
  parallelDeflater(const parallelDeflater&) = delete;
  parallelDeflater& operator=(const parallelDeflater&) = delete;

  // Takes the bytes; false once anything has failed (a write to the file, or zlib).
  bool write(const char* data, int64_t count);
  // Deflates what is left, ends the stream and writes its checksum; false when anything failed.
  bool finish();

 private:
  struct deflated {
    QByteArray bytes;  // empty with ok false when zlib failed
    uint32_t adler = 1;
    int64_t length = 0;
    bool ok = false;
  };
  static deflated deflateBlock(const QByteArray& input, const QByteArray& dictionary, int level,
                               bool last);
  // Hands the pending block to a worker.
  void submit(bool last);
  // Writes the oldest block's output once it is ready.
  bool writeOldest();

  const fileDescriptor& file;
  const int level;
  QThreadPool workers;
  std::deque<std::future<deflated>> running;
  QByteArray pending;     // input not yet handed to a worker
  QByteArray dictionary;  // ends with the last 32 KiB handed to a worker
  uint32_t adler = 1;     // of everything written so far
  bool headerWritten = false;
  bool ok = true;
};

}  // namespace quillet
