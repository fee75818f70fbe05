#pragma once
// For tests only: a received bundle that takes long to unpack.
#include <zlib.h>

#include <QByteArray>
#include <QString>
#include <memory>

#include "core/testFiles.h"
#include "messages/attachmentsCatalog.h"

namespace quillet::attachmentsTest {

// A compressed bundle of a few KiB whose one file lies behind 2 GiB of zeros: reaching it
// inflates for many seconds and writes nothing. Each MiB of zeros after a full flush compresses
// to the same bytes, so the stream is one such chunk repeated.
inline std::shared_ptr<attachmentsCatalog> slowBundle(const QString& path) {
  z_stream z{};
  deflateInit(&z, Z_BEST_COMPRESSION);
  const QByteArray zeros(1 << 20, '\0');
  QByteArray chunks[2];
  for (QByteArray& chunk : chunks) {
    chunk.resize(1 << 16);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zeros.constData()));
    z.avail_in = static_cast<uInt>(zeros.size());
    z.next_out = reinterpret_cast<Bytef*>(chunk.data());
    z.avail_out = static_cast<uInt>(chunk.size());
    deflate(&z, Z_FULL_FLUSH);
    chunk.resize(chunk.size() - static_cast<qsizetype>(z.avail_out));
  }
  deflateEnd(&z);
  QByteArray stream = chunks[0];
  for (int i = 1; i < 2047; ++i) stream += chunks[1];
  testFiles::writeFile(path, stream);
  auto catalog = std::make_shared<attachmentsCatalog>();
  catalog->unserialize(
      "count.1:compressed.1:name0.ZmFy:size0.1:encoding0.none:offset0.2146435072:bundle_len0.1");
  return catalog;
}

}  // namespace quillet::attachmentsTest
