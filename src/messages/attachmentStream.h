#pragma once
// The byte stream of one attachment bundle file, for reading or for writing, plain or
// compressed as a whole. Whoever packs or unpacks a bundle sees one kind of stream whose
// positions count bytes of the content stream (the files one after the other), never bytes of
// the compressed file.
//
// The compressed form is a zlib stream (RFC 1950), written at zlib's fastest level and deflated
// on several cores at once (parallelDeflater) so that packing keeps up with an office network;
// every level makes the same format, so a reader takes a stream of any level. A reader inflates
// on a thread of its own a little ahead of what it is asked for (readAheadInflater), so that
// inflating overlaps with the caller's use of the bytes; a small bundle that would inflate to
// gigabytes still costs no more than what the caller chose to read and a megabyte. Memory use is
// fixed whatever the bundle's size: about a megabyte for a reader, a few MiB for a writer.
//
// Errors are values: a stream that could not be opened, a write that failed, a compressed
// stream that is damaged or cut short all leave failed() true with the reason in lastError().
// A stream is used by one thread at a time; it touches no shared state.
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "messages/fileDescriptor.h"
#include "messages/parallelDeflater.h"
#include "messages/readAheadInflater.h"

namespace quillet {

class attachmentStream {
 public:
  // The largest content stream a bundle may hold: its offsets and lengths are 32-bit numbers.
  static constexpr int64_t maxLength = 0x7FFFFFFF;
  // The zlib level a writer deflates at.
  static constexpr int compressionLevel = 1;

  // Reading opens `file` read-only, never through a symbolic link. Writing creates `file`,
  // which must not exist yet (mode 0600: the bundle lies in the program's own data folder).
  attachmentStream(const QString& file, bool compressed, bool writing);
  ~attachmentStream();
  attachmentStream(const attachmentStream&) = delete;
  attachmentStream& operator=(const attachmentStream&) = delete;

  bool isOpen() const { return streamBinary.valid(); }
  bool failed() const { return !error.isEmpty(); }
  const QString& lastError() const { return error; }

  // Up to `count` bytes of the content stream; fewer only at its end or after an error.
  int64_t read(char* data, int64_t count);
  QByteArray read(int64_t count);
  // Moves up to `count` bytes of a plain reader into `target` at its file position inside the
  // kernel, without passing them through this process; the bytes moved. It stops early at the
  // stream's end, when stopped, at any error, and where the kernel cannot copy between the two
  // files: the caller moves whatever is left by read and write. 0 for any other stream.
  int64_t copyPlainTo(const fileDescriptor& target, int64_t count);
  // Whether a reader has met the end of the content stream.
  bool atEnd() const { return ended; }
  // Asked before each read of a reader (moving it forward reads too); once it answers true the
  // stream fails with "stopped". It runs on the reading thread.
  void setStopCheck(std::function<bool()> check) { stopCheck = std::move(check); }

  // Appends the bytes; false when the stream is not a writer, has failed, or would grow past
  // maxLength.
  bool write(const char* data, int64_t count);
  bool write(const QByteArray& data) { return write(data.constData(), data.size()); }

  int64_t getPosition() const { return position; }
  // Moves a reader to `offset` of the content stream. A compressed reader inflates and drops
  // the bytes in between (going back starts it over); false when the stream ends first.
  bool setPosition(int64_t offset);

  // Finishes a writer (the end of the compressed stream) and closes the file; false when
  // anything of it failed. Closing twice does nothing.
  bool close();

  const bool compression;
  const bool amWriting;

 private:
  bool fail(const QString& why);
  int64_t readPlain(char* data, int64_t count);
  int64_t readCompressed(char* data, int64_t count);
  bool skip(int64_t count);
  // Starts inflating a compressed reader from the file's current position.
  bool startInflating();

  fileDescriptor streamBinary;
  std::function<bool()> stopCheck;
  // Declared after the file, which they use: they go first.
  std::unique_ptr<readAheadInflater> inflater;  // the inflater of a compressed reader
  std::unique_ptr<parallelDeflater> deflater;   // the deflater of a compressed writer
  bool ended = false;
  int64_t position = 0;
  QString error;
};

}  // namespace quillet
