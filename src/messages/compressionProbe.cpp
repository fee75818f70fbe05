#include "messages/compressionProbe.h"

#include <fcntl.h>
#include <zlib.h>

#include <QFile>
#include <QSet>
#include <algorithm>
#include <cstring>

#include "messages/attachmentStream.h"
#include "messages/fileDescriptor.h"

namespace quillet {

namespace {

// Formats whose bytes are compressed already. The first line holds the archive names that
// peers have always treated so.
const QSet<QString>& compressedExtensions() {
  static const QSet<QString> set = {
      "sit", "zip", "z", "gz", "cpt", "taz", "tgz", "sea",
      // archives and packages
      "bz2", "tbz", "tbz2", "xz", "txz", "lz", "lzma", "tlz", "zst", "tzst", "lz4", "br", "7z",
      "rar", "cab", "arj", "lzh", "jar", "war", "ear", "apk", "aab", "ipa", "xpi", "crx", "deb",
      "rpm", "dmg", "whl", "nupkg", "snap", "appimage", "sitx",
      // pictures
      "jpg", "jpeg", "jpe", "jfif", "png", "gif", "webp", "heic", "heif", "avif", "jxl", "jp2",
      "j2k",
      // sound
      "mp3", "aac", "m4a", "m4b", "ogg", "oga", "opus", "flac", "wma", "ape", "wv", "mka", "amr",
      // films
      "mp4", "m4v", "mov", "mkv", "webm", "avi", "wmv", "flv", "mpg", "mpeg", "m2ts", "mts", "3gp",
      "3g2", "ogv", "vob",
      // documents that are zip containers, and PDF
      "docx", "docm", "dotx", "xlsx", "xlsm", "xltx", "pptx", "pptm", "potx", "ppsx", "odt", "ods",
      "odp", "odg", "odf", "ott", "epub", "pages", "numbers", "vsdx", "xps", "oxps", "3mf", "kmz",
      "pdf",
      // fonts
      "woff", "woff2"};
  return set;
}

// A file is judged by this part of what it saves: less than an eighth is too little to pay for
// the processor time.
constexpr int64_t savingDivisor = 8;

}  // namespace

compressionProbe::compressionProbe()
    : deflater(std::make_unique<z_stream_s>()),
      sample(static_cast<size_t>(sampleReads * sampleReadBytes)) {
  std::memset(deflater.get(), 0, sizeof(z_stream_s));
  if (deflateInit(deflater.get(), attachmentStream::compressionLevel) != Z_OK) {
    deflater.reset();
    return;
  }
  out.resize(deflateBound(deflater.get(), static_cast<uLong>(sample.size())));
}

compressionProbe::~compressionProbe() {
  if (deflater) deflateEnd(deflater.get());
}

bool compressionProbe::hasCompressedExtension(const QString& name) {
  const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
  if (dot < 0 || dot == name.size() - 1) return false;
  return compressedExtensions().contains(name.mid(dot + 1).toLower());
}

bool compressionProbe::savesTooLittle(const char* data, int64_t count) {
  if (!deflater || count <= 0) return false;
  // Larger samples are judged by their first bytes: the buffer is sized for one sample.
  count = std::min<int64_t>(count, static_cast<int64_t>(sample.size()));
  if (deflateReset(deflater.get()) != Z_OK) return false;
  deflater->next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data));
  deflater->avail_in = static_cast<uInt>(count);
  deflater->next_out = out.data();
  deflater->avail_out = static_cast<uInt>(out.size());
  if (deflate(deflater.get(), Z_FINISH) != Z_STREAM_END) return false;
  const auto packed = static_cast<int64_t>(deflater->total_out);
  return count - packed < count / savingDivisor;
}

std::optional<bool> compressionProbe::savesTooLittle(const QString& path, int64_t size) {
  const fileDescriptor file(
      ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  // Not blocking: a file replaced by a pipe since it was attached must not stop the sender.
  if (!file.valid()) return std::nullopt;
  int64_t taken = 0;
  if (size <= static_cast<int64_t>(sample.size())) {
    taken = file.readFullAt(sample.data(), size, 0);
    if (taken < 0) return std::nullopt;
  } else {
    // Reads at the middles of equal parts of the file, so that neither a header at its start
    // nor an index at its end speaks for the whole.
    for (int i = 0; i < sampleReads; ++i) {
      const int64_t at = (size * (2 * i + 1)) / (2 * sampleReads) - sampleReadBytes / 2;
      const int64_t got = file.readFullAt(sample.data() + taken, sampleReadBytes, at);
      if (got < 0) return std::nullopt;
      taken += got;
    }
  }
  return savesTooLittle(sample.data(), taken);
}

}  // namespace quillet
