#pragma once
// Whether a file is worth deflating, told cheaply: by its name when that names a compressed
// format, else by deflating a small sample of it (a few reads spread over the file) at the
// bundle's own level and looking at what that saves. Data that is already compressed (pictures,
// music, films, archives, encrypted or random bytes) saves next to nothing and would only cost
// the sender's processor; text, logs, tables and program files save much.
//
// One probe keeps one deflater and one buffer for all the files it is asked about, so judging
// thousands of files allocates once. Not for use by two threads at once.
#include <QString>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

struct z_stream_s;

namespace quillet {

class compressionProbe {
 public:
  // A sample is at most this many reads of this many bytes, spread over the file.
  static constexpr int sampleReads = 3;
  static constexpr int64_t sampleReadBytes = 4096;

  compressionProbe();
  ~compressionProbe();
  compressionProbe(const compressionProbe&) = delete;
  compressionProbe& operator=(const compressionProbe&) = delete;

  // Whether `name`'s extension (after its last dot, any letter case) names a format whose
  // bytes are compressed already: archives, pictures, sound, films, office documents that are
  // zip containers, PDF. A name without a dot, or ending in one, has no extension.
  static bool hasCompressedExtension(const QString& name);

  // Whether deflating a sample of the file at `path`, `size` bytes long, saves less than an
  // eighth; nothing when the file cannot be opened or read.
  std::optional<bool> savesTooLittle(const QString& path, int64_t size);
  // The same for bytes at hand (the whole of them are the sample).
  bool savesTooLittle(const char* data, int64_t count);

 private:
  std::unique_ptr<z_stream_s> deflater;  // null when zlib could not start: nothing is judged
  std::vector<char> sample;
  std::vector<unsigned char> out;
};

}  // namespace quillet
