#include "messages/readAheadInflater.h"

#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace quillet {

namespace {

constexpr int64_t inputSize = 256 * 1024;

// What zlib answers for a damaged stream and for one that needs a preset dictionary: the
// reasons read the same as when zlib looked at the header and checksum itself.
constexpr int damagedCode = Z_DATA_ERROR;
constexpr int dictionaryCode = Z_NEED_DICT;

}  // namespace

readAheadInflater::readAheadInflater(const fileDescriptor& file)
    : file(file), zStream(std::make_unique<z_stream_s>()) {
  std::memset(zStream.get(), 0, sizeof(z_stream_s));
  // Raw deflate: the header and checksum are read here, so that the checksum is computed by the
  // reader while this thread goes on inflating.
  if (inflateInit2(zStream.get(), -15) != Z_OK) {
    zStream.reset();
    return;
  }
  input.resize(static_cast<size_t>(inputSize));
  for (chunk& c : ring) c.bytes.resize(static_cast<size_t>(chunkSize));
}

readAheadInflater::~readAheadInflater() {
  {
    const std::lock_guard<std::mutex> lock(mutex);
    stopping = true;
  }
  changed.notify_all();
  if (worker.joinable()) worker.join();
  if (zStream) inflateEnd(zStream.get());
}

int64_t readAheadInflater::read(char* data, int64_t count) {
  if (!started() || ended) return 0;
  if (!worker.joinable()) worker = std::thread([this] { run(); });
  int64_t got = 0;
  while (got < count) {
    if (!holding) {
      std::unique_lock<std::mutex> lock(mutex);
      changed.wait(lock, [this] { return filled > 0; });
      holding = true;
      readOffset = 0;
    }
    const chunk& c = ring[static_cast<size_t>(readIndex)];
    const int64_t n = std::min(count - got, c.size - readOffset);
    std::memcpy(data + got, c.bytes.data() + readOffset, static_cast<size_t>(n));
    checksum = static_cast<uint32_t>(
        adler32(checksum, reinterpret_cast<const Bytef*>(data + got), static_cast<uInt>(n)));
    got += n;
    readOffset += n;
    if (readOffset < c.size) continue;
    if (c.last) {
      ended = true;
      failure = c.error;
      if (failure.isEmpty() && checksum != c.checksum)
        failure = QStringLiteral("the compressed bundle is damaged (%1)").arg(damagedCode);
      break;
    }
    // Used up: it goes back to the inflating thread.
    {
      const std::lock_guard<std::mutex> lock(mutex);
      --filled;
    }
    changed.notify_all();
    holding = false;
    readIndex = (readIndex + 1) % chunks;
  }
  return got;
}

void readAheadInflater::run() {
  for (int at = 0;; at = (at + 1) % chunks) {
    {
      std::unique_lock<std::mutex> lock(mutex);
      changed.wait(lock, [this] { return stopping || filled < chunks; });
      if (stopping) return;
    }
    // A chunk not handed over belongs to this thread alone.
    chunk& c = ring[static_cast<size_t>(at)];
    fill(c);
    {
      const std::lock_guard<std::mutex> lock(mutex);
      ++filled;
    }
    changed.notify_all();
    if (c.last) return;
  }
}

bool readAheadInflater::refill(chunk& c) {
  if (zStream->avail_in > 0 || inputEnded) return true;
  const int64_t in = file.readFull(input.data(), inputSize);
  if (in < 0) {
    c.last = true;
    c.error =
        QStringLiteral("cannot read the bundle: %1").arg(QString::fromLocal8Bit(strerror(errno)));
    return false;
  }
  if (in < inputSize) inputEnded = true;
  zStream->next_in = reinterpret_cast<Bytef*>(input.data());
  zStream->avail_in = static_cast<uInt>(in);
  return true;
}

bool readAheadInflater::readHeader(chunk& c) {
  if (!refill(c)) return false;
  if (zStream->avail_in < 2) {
    c.last = true;
    c.error = QStringLiteral("the compressed bundle ends too early");
    return false;
  }
  const unsigned cmf = zStream->next_in[0], flg = zStream->next_in[1];
  // Deflate with a window of at most 32 KiB, and the check bits that make the two bytes a
  // multiple of 31.
  if ((cmf * 256 + flg) % 31 != 0 || (cmf & 0x0f) != 8 || (cmf >> 4) > 7)
    return damaged(c, damagedCode);
  if (flg & 0x20) return damaged(c, dictionaryCode);
  zStream->next_in += 2;
  zStream->avail_in -= 2;
  headerRead = true;
  return true;
}

bool readAheadInflater::readTrailer(chunk& c) {
  // The checksum of the content, most significant byte first, right after the deflate stream.
  c.checksum = 0;
  for (int k = 0; k < 4; ++k) {
    if (!refill(c)) return false;
    if (zStream->avail_in == 0) {
      c.error = QStringLiteral("the compressed bundle ends too early");
      return false;
    }
    c.checksum = (c.checksum << 8) | *zStream->next_in;
    ++zStream->next_in;
    --zStream->avail_in;
  }
  return true;
}

bool readAheadInflater::damaged(chunk& c, int code) {
  c.last = true;
  c.error = QStringLiteral("the compressed bundle is damaged (%1)").arg(code);
  return false;
}

bool readAheadInflater::finishes(int result, chunk& c) {
  if (result == Z_STREAM_END) {
    c.last = true;
    readTrailer(c);
  } else if (result == Z_BUF_ERROR && zStream->avail_in == 0 && inputEnded) {
    // No input is left and the stream has not ended: the file was cut short.
    c.last = true;
    c.error = QStringLiteral("the compressed bundle ends too early");
  } else if (result != Z_OK && result != Z_BUF_ERROR) {
    damaged(c, result);
  }
  return c.last;
}

void readAheadInflater::fill(chunk& c) {
  c.size = 0;
  c.last = false;
  c.error.clear();
  if (!headerRead && !readHeader(c)) return;
  while (c.size < chunkSize) {
    if (!refill(c)) return;
    zStream->next_out = reinterpret_cast<Bytef*>(c.bytes.data() + c.size);
    zStream->avail_out = static_cast<uInt>(chunkSize - c.size);
    const int result = inflate(zStream.get(), Z_NO_FLUSH);
    c.size = chunkSize - zStream->avail_out;
    if (finishes(result, c)) return;
  }
  // Full: whether the stream ends right here (what is left of it needs no room for output), so
  // that a reader of exactly the stream's bytes learns that it met the end.
  if (!refill(c)) return;
  // Without room zlib stops at the next byte of output (Z_BUF_ERROR), which is no failure.
  zStream->avail_out = 0;
  const int result = inflate(zStream.get(), Z_NO_FLUSH);
  if (result != Z_BUF_ERROR) finishes(result, c);
}

}  // namespace quillet
