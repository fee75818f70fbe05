#pragma once
// Inflates one zlib stream (RFC 1950) read from an open file on a thread of its own, a few
// chunks ahead of its reader, so that inflating and whatever the reader does with the bytes
// (writing thousands of files) run at the same time instead of one after the other.
//
// It reads the file from its current position on. It inflates at most `chunks` chunks ahead
// of what was read, so a small file that would inflate to gigabytes costs no more than what the
// reader asked for and a megabyte. The thread starts with the first read and is stopped and
// joined when the inflater is destroyed, wherever it is.
//
// A failure (a read of the file, a damaged or short stream) reaches the reader at the place in
// the stream where it happened: every byte before it is delivered first. The stream's checksum
// is computed on the reader's side as the bytes are read, so that the inflating thread, the
// slower of the two, does nothing else; a wrong checksum fails the read that meets the end. The
// reader is one thread at a time; the inflating thread touches only the file, the zlib stream and
// the chunks it has not handed over.
#include <QString>
#include <array>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "messages/fileDescriptor.h"

struct z_stream_s;

namespace quillet {

class readAheadInflater {
 public:
  // Bytes of inflated output per chunk, and chunks held at once.
  static constexpr int64_t chunkSize = 256 * 1024;
  static constexpr int chunks = 4;

  // Inflates from `file` (not owned; it must outlive the inflater and is read by no one else
  // meanwhile). started() is false when zlib could not start.
  explicit readAheadInflater(const fileDescriptor& file);
  ~readAheadInflater();
  readAheadInflater(const readAheadInflater&) = delete;
  readAheadInflater& operator=(const readAheadInflater&) = delete;

  bool started() const { return zStream != nullptr; }
  // Up to `count` bytes of the inflated stream; fewer only at its end or at a failure, after
  // which atEnd() is true and error() tells the failure, if any.
  int64_t read(char* data, int64_t count);
  bool atEnd() const { return ended; }
  const QString& error() const { return failure; }

 private:
  struct chunk {
    std::vector<char> bytes;
    int64_t size = 0;
    bool last = false;  // nothing follows: the stream ended, or `error` happened
    QString error;
    uint32_t checksum = 0;  // of a last chunk without error: the stream's, from its end
  };

  // The inflating thread.
  void run();
  // Fills `c` with as many bytes as it holds, or up to the stream's end or a failure.
  void fill(chunk& c);
  // Reads more of the file when zlib has used up what it had; false on a failure (in `c`).
  bool refill(chunk& c);
  // Whether zlib's answer `result` ends the stream, well or badly (noted in `c`).
  bool finishes(int result, chunk& c);
  // The zlib header before the deflate stream, and the checksum after it; false on a failure
  // (in `c`).
  bool readHeader(chunk& c);
  bool readTrailer(chunk& c);
  // Notes the damage in `c`; false.
  static bool damaged(chunk& c, int code);

  const fileDescriptor& file;
  std::unique_ptr<z_stream_s> zStream;
  std::vector<char> input;
  bool inputEnded = false;
  bool headerRead = false;
  std::array<chunk, chunks> ring;

  std::mutex mutex;
  std::condition_variable changed;
  int filled = 0;         // chunks handed to the reader and not yet given back (under mutex)
  bool stopping = false;  // (under mutex)

  // The reader's side.
  int readIndex = 0;
  int64_t readOffset = 0;
  bool holding = false;  // ring[readIndex] is the reader's
  bool ended = false;
  QString failure;
  uint32_t checksum = 1;  // of the bytes read so far (adler32)

  std::thread worker;
};

}  // namespace quillet
