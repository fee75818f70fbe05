#include "messages/parallelDeflater.h"

#include <zlib.h>

#include <QThread>
#include <algorithm>
#include <cstring>

namespace quillet {

namespace {

constexpr int64_t windowBytes = 32 * 1024;

}  // namespace

parallelDeflater::parallelDeflater(const fileDescriptor& file, int level)
    : file(file), level(level) {
  workers.setMaxThreadCount(std::max(1, QThread::idealThreadCount()));
  pending.reserve(static_cast<qsizetype>(blockSize));
}

parallelDeflater::~parallelDeflater() {
  // Blocks still under way own their inputs; they are waited for, never left behind.
  for (auto& block : running) block.wait();
}

parallelDeflater::deflated parallelDeflater::deflateBlock(const QByteArray& input,
                                                          const QByteArray& dictionary, int level,
                                                          bool last) {
  deflated out;
  out.length = input.size();
  out.adler = static_cast<uint32_t>(adler32(1, reinterpret_cast<const Bytef*>(input.constData()),
                                            static_cast<uInt>(input.size())));
  z_stream z{};
  // Raw deflate: the zlib header and checksum are written once, around all the blocks.
  if (deflateInit2(&z, level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) return out;
  // The window's worth at the end of the bytes before.
  const qsizetype primed = std::min<qsizetype>(dictionary.size(), windowBytes);
  if (primed > 0 &&
      deflateSetDictionary(
          &z, reinterpret_cast<const Bytef*>(dictionary.constData() + dictionary.size() - primed),
          static_cast<uInt>(primed)) != Z_OK) {
    deflateEnd(&z);
    return out;
  }
  // Room for the block however it deflates, and for the flush's few bytes.
  out.bytes.resize(static_cast<qsizetype>(deflateBound(&z, static_cast<uLong>(input.size())) + 16));
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input.constData()));
  z.avail_in = static_cast<uInt>(input.size());
  z.next_out = reinterpret_cast<Bytef*>(out.bytes.data());
  z.avail_out = static_cast<uInt>(out.bytes.size());
  const int result = deflate(&z, last ? Z_FINISH : Z_SYNC_FLUSH);
  out.ok = last ? result == Z_STREAM_END : (result == Z_OK && z.avail_in == 0 && z.avail_out > 0);
  out.bytes.resize(static_cast<qsizetype>(z.total_out));
  deflateEnd(&z);
  return out;
}

void parallelDeflater::submit(bool last) {
  QByteArray input = std::move(pending);
  pending = QByteArray();
  pending.reserve(static_cast<qsizetype>(blockSize));
  // The next block may refer back to the end of this one, as one long deflate would. A block
  // of a window or more is its own primer, shared rather than copied; only a shorter one is
  // joined to what came before.
  QByteArray primer = dictionary;
  dictionary = input.size() >= windowBytes
                   ? input
                   : (dictionary + input).right(static_cast<qsizetype>(windowBytes));
  auto task = std::make_shared<std::packaged_task<deflated()>>(
      [input = std::move(input), primer = std::move(primer), level = level, last] {
        return deflateBlock(input, primer, level, last);
      });
  running.push_back(task->get_future());
  workers.start([task] { (*task)(); });
}

bool parallelDeflater::writeOldest() {
  deflated block = running.front().get();
  running.pop_front();
  if (!block.ok) return ok = false;
  adler = static_cast<uint32_t>(adler32_combine(adler, block.adler, block.length));
  if (!file.writeAll(block.bytes.constData(), block.bytes.size())) return ok = false;
  return true;
}

bool parallelDeflater::write(const char* data, int64_t count) {
  if (!ok) return false;
  if (!headerWritten) {
    // The zlib header: deflate with a 32 KiB window, and the level field as zlib sets it
    // (fastest, fast, default, best). The header's check bits make it a multiple of 31.
    const unsigned char flevel = level < 2 ? 0 : level < 6 ? 1 : level == 6 ? 2 : 3;
    unsigned char header[2] = {0x78, static_cast<unsigned char>(flevel << 6)};
    header[1] = static_cast<unsigned char>(header[1] + 31 - ((header[0] << 8) + header[1]) % 31);
    if (!file.writeAll(reinterpret_cast<const char*>(header), 2)) return ok = false;
    headerWritten = true;
  }
  while (count > 0) {
    const int64_t take = std::min<int64_t>(count, blockSize - pending.size());
    pending.append(data, static_cast<qsizetype>(take));
    data += take;
    count -= take;
    if (pending.size() < blockSize) break;
    submit(false);
    // Twice as many blocks as workers keep every worker busy while the oldest is written.
    while (static_cast<int64_t>(running.size()) > 2 * workers.maxThreadCount())
      if (!writeOldest()) return false;
  }
  return true;
}

bool parallelDeflater::finish() {
  if (!write(nullptr, 0)) return false;
  submit(true);
  while (!running.empty())
    if (!writeOldest()) return false;
  const unsigned char trailer[4] = {
      static_cast<unsigned char>(adler >> 24), static_cast<unsigned char>(adler >> 16),
      static_cast<unsigned char>(adler >> 8), static_cast<unsigned char>(adler)};
  if (!file.writeAll(reinterpret_cast<const char*>(trailer), 4)) return ok = false;
  return true;
}

}  // namespace quillet
