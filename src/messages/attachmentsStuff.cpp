/*
 * Unpacks a bundle into a folder tree as its catalog describes, and holds the copying, naming,
 * disk-space and alert helpers around that. unpackBundle runs one unpacker, which opens the
 * target, adds up an allowance of bytes, then takes the entries in index order: folders through
 * makeFolder, files through makeFile and one stream that moves forward. Folder dates come last.
 * Problems gather in a detachResult, so the work can run on a worker thread; reportDetachResult
 * later logs them and raises the alert. shareBundle gives a bundle a further name by link or copy,
 * using the names XJNmakeAttachmentsFile picks.
 */
#include "messages/attachmentsStuff.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <QFile>
#include <QHash>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "core/appContext.h"
#include "core/logger.h"
#include "core/pathStuff.h"
#include "core/stringUtilities.h"
#include "messages/macBinaryHeader.h"
#include "messages/messageIdGenerator.h"

namespace quillet::attachmentsStuff {

namespace {

// O_EXCL with O_CREAT fails with EEXIST when the name is there in any form, a dangling symbolic
// link included, so an existing item is not opened or cut.
constexpr int newFileFlags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
constexpr int folderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// One buffer per thread: unpacking ten thousand small files must not allocate ten thousand.
std::vector<char>& copyBuffer() {
  thread_local std::vector<char> buffer(static_cast<size_t>(copyChunk));
  return buffer;
}

QString errnoText() { return QString::fromLocal8Bit(std::strerror(errno)); }

// A decimal number as a peer must write it: digits only (the empty text is 0), at most
// attachmentStream::maxLength. -1 for anything else.
int64_t strictNumber(const QString& text) {
  // Ten digits at most keep n below 10,000,000,000, so it cannot overflow before the range test at
  // the end. "0000000012" passes as 12; eleven digits are refused even when all are zeros.
  if (text.size() > 10) return -1;
  int64_t n = 0;
  for (const QChar c : text) {
    if (c < u'0' || c > u'9') return -1;
    n = n * 10 + (c.unicode() - u'0');
  }
  return n <= attachmentStream::maxLength ? n : -1;
}

alertHook& installedAlertHook() {
  static alertHook hook;
  return hook;
}

// One run of unpackBundle.
class unpacker {
 public:
  unpacker(const attachmentsCatalog& catalog, const detachControl& control, detachResult& result)
      : catalog(catalog), control(control), result(result) {}

  void run(const QString& bundle, const QString& target);

 private:
  struct folderEntry {
    int32_t parent;  // -1: the target folder
    QByteArray name;
    QString index;
    int32_t depth;  // 1 at the top level
  };

  void problem(const QString& index, const QString& why);
  // Whether the run was asked to stop; once it was, it stays stopped.
  bool stopping();
  // The entry count the catalog may claim: "count", cut to maxEntries and its names.
  int64_t entryCount();
  // An open descriptor of the folder made for entry `index`, or of the target for -1. Opened
  // from the last folder used when that lies above it, else from the target.
  const fileDescriptor* folder(int32_t index);
  void makeFolder(int32_t i, const QString& t, int32_t parentIndex, const fileDescriptor& parent,
                  const QString& name, int32_t depth);
  // False when unpacking must stop (the stream ended or failed).
  bool makeFile(const QString& t, const fileDescriptor& parent, const QString& name);
  void dateFolders();

  const attachmentsCatalog& catalog;
  const detachControl& control;
  detachResult& result;
  QString targetPath;
  fileDescriptor targetFd;
  std::unique_ptr<attachmentStream> stream;
  // Holds just the folders this run made and opened, keyed by entry index; finding a folderID here
  // is what shows that it may be used as a parent.
  QHash<int32_t, folderEntry> folders;
  std::vector<int32_t> madeFolders;  // in the order they were made
  int32_t cachedIndex = -1;          // the folder last used, held open
  // folder() may return a pointer to this; the next folder() or makeFolder call can turn it to
  // another folder.
  fileDescriptor cachedFd;
  int64_t allowance = 0;    // bytes that may still be written
  int64_t streamFloor = 0;  // where the next segment may start at the earliest
  int problemsLogged = 0;
};

void unpacker::problem(const QString& index, const QString& why) {
  // A stopped run is not reported: the program is ending.
  if (result.stopped) return;
  // The flag is set whether or not the problem is logged: 25 problems give 20 lines and one
  // closing line.
  result.error = true;
  if (problemsLogged < maxLoggedProblems)
    result.log.push_back({3, QStringLiteral("detachFilesFromBundle"),
                          QStringLiteral("entry %1: %2").arg(logger::peerText(index), why)});
  else if (problemsLogged == maxLoggedProblems)
    result.log.push_back({3, QStringLiteral("detachFilesFromBundle"),
                          QStringLiteral("further problems are not logged")});
  ++problemsLogged;
}

bool unpacker::stopping() {
  if (!result.stopped && control.stopRequested && control.stopRequested()) result.stopped = true;
  return result.stopped;
}

int64_t unpacker::entryCount() {
  // The claim is held as a double and may lie far outside int64_t, so it is compared with the
  // limit before the cast. A claim of 100000000 over two names becomes 2 and sets the error flag.
  const double claimed = stringUtilities::val(catalog.value(QStringLiteral("count")));
  int64_t names = 0;
  for (qsizetype k = 0; k < catalog.catalog.Count(); ++k) {
    const QString& key = catalog.catalog.Key(k);
    // "name12" counts; "nameEncoding12" does not, since what follows the first four letters is no
    // number. The length test keeps out a bare "name", whose empty rest strictNumber would read as
    // 0.
    if (key.size() > 4 && key.startsWith(QLatin1String("name"), Qt::CaseInsensitive) &&
        strictNumber(key.mid(4)) >= 0)
      ++names;
  }
  const int64_t limit = std::min(maxEntries, names);
  if (claimed > static_cast<double>(limit)) {
    problem(QStringLiteral("count"),
            QStringLiteral("%1 entries claimed, %2 taken").arg(catalog.value("count")).arg(limit));
    return limit;
  }
  return claimed < 1 ? 0 : static_cast<int64_t>(claimed);
}

// Callers pass -1 or an index that is in `folders`, so the lookups below are not checked. Null
// means that an open failed; the cached folder is then left as it was.
const fileDescriptor* unpacker::folder(int32_t index) {
  if (index < 0) return &targetFd;
  if (index == cachedIndex && cachedFd.valid()) return &cachedFd;
  // At most maxNesting steps, so a lookup costs a bounded number of opens.
  std::vector<const QByteArray*> chain;
  bool fromCached = false;
  // Climbs from the wanted folder to the cached one or the target, gathering names. With folder 5
  // inside 2 and 2 at the top, the chain is 5, 2 and is opened in reverse; with 2 cached it is 5
  // alone.
  for (int32_t at = index; at >= 0;) {
    if (at == cachedIndex && cachedFd.valid()) {
      fromCached = true;
      break;
    }
    const auto found = folders.constFind(at);
    chain.push_back(&found->name);
    at = found->parent;
  }
  fileDescriptor fd;
  int from = fromCached ? cachedFd.get() : targetFd.get();
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    // openat runs before reset closes the descriptor that `from` refers to, so each step still has
    // its parent open.
    fd.reset(::openat(from, (*it)->constData(), folderFlags));
    if (!fd.valid()) return nullptr;
    from = fd.get();
  }
  cachedFd = std::move(fd);
  cachedIndex = index;
  return &cachedFd;
}

void unpacker::makeFolder(int32_t i, const QString& t, int32_t parentIndex,
                          const fileDescriptor& parent, const QString& name, int32_t depth) {
  const QByteArray encoded = QFile::encodeName(name);
  if (::mkdirat(parent.get(), encoded.constData(), 0755) != 0) {
    problem(t, QStringLiteral("cannot make the folder: %1").arg(errnoText()));
    return;
  }
  // The mode is set exactly, whatever the process's umask took away.
  fileDescriptor made(::openat(parent.get(), encoded.constData(), folderFlags));
  // A folder that fails here is not entered in `folders`, so entries that name it as their parent
  // are refused in run().
  if (!made.valid() || ::fchmod(made.get(), 0755) != 0) {
    problem(t, QStringLiteral("cannot open the folder made: %1").arg(errnoText()));
    return;
  }
  folders.insert(i, {parentIndex, encoded, t, depth});
  madeFolders.push_back(i);
  ++result.itemsMade;
  // Its contents most likely come next. (`parent` may be the descriptor replaced here.)
  cachedFd = std::move(made);
  cachedIndex = i;
}

// A problem of this entry alone returns true and the run goes on. Too little disk space, or a
// stream that cannot deliver, returns false, because later files depend on the same disk and
// stream.
bool unpacker::makeFile(const QString& t, const fileDescriptor& parent, const QString& name) {
  const QString encoding = catalog.value(QStringLiteral("encoding") + t);
  const bool plain = encoding.compare(QLatin1String("none"), Qt::CaseInsensitive) == 0;
  const bool macbin = encoding.compare(QLatin1String("macbin"), Qt::CaseInsensitive) == 0;
  if (!plain && !macbin) {
    problem(t, catalog.has(QStringLiteral("encoding") + t)
                   ? QStringLiteral("unknown encoding \"%1\"").arg(logger::peerText(encoding))
                   : QStringLiteral("the bundle holds no bytes for it"));
    return true;
  }
  const int64_t offset = strictNumber(catalog.value(QStringLiteral("offset") + t));
  const int64_t length = strictNumber(catalog.value(QStringLiteral("bundle_len") + t));
  if (offset < 0 || length < 0 || length > attachmentStream::maxLength - offset) {
    problem(t, QStringLiteral("its segment is not a valid range"));
    return true;
  }
  // Gaps are allowed, going back is not: after a segment of 4 bytes at 0, offsets 4 and 6 pass and
  // 2 is refused. This keeps one stretch of the bundle from being unpacked again and again.
  if (offset < streamFloor) {
    problem(t, QStringLiteral("its segment overlaps an earlier one"));
    return true;
  }
  // Not applied to macbin, whose segment is longer than the file it yields (header, padding,
  // resource fork); decodeMacBinaryFile tests the length of the data fork instead.
  if (plain && length > allowance) {
    problem(t, QStringLiteral("more bytes than the catalog's sizes allow"));
    return true;
  }
  if (!leavesRoomFor(control.freeBytes, targetPath, length)) {
    problem(t, QStringLiteral("not enough disk space for attachments"));
    return false;
  }
  // Looked at here and not at the start of the run, so a catalog of folders alone needs no
  // readable bundle.
  if (!stream->isOpen()) {
    problem(t, stream->lastError());
    return false;
  }
  if (!stream->setPosition(offset)) {
    problem(t, QStringLiteral("the bundle ends before the item's bytes"));
    return false;
  }
  streamFloor = offset + length;
  if (macbin) {
    const int64_t written = decodeMacBinaryFile(parent, name, *stream, length, allowance, result);
    if (written < 0) return !stream->failed() && !stream->atEnd();
    allowance -= written;
    ++result.itemsMade;
    return true;
  }
  const QByteArray encoded = QFile::encodeName(name);
  fileDescriptor file(::openat(parent.get(), encoded.constData(), newFileFlags, 0644));
  if (!file.valid()) {
    problem(t, QStringLiteral("cannot make the file: %1").arg(errnoText()));
    return true;
  }
  const int64_t copied = copyStreamData(*stream, file, length);
  // Charged even when the file is removed below: the limit is on bytes written, not on bytes kept.
  allowance -= copied;
  result.bytesWritten += copied;
  if (copied < length) {
    // A file cut short would look whole; what could not be written is taken away again.
    ::unlinkat(parent.get(), encoded.constData(), 0);
    if (stream->failed() || stream->atEnd()) {
      problem(t, stream->failed() ? stream->lastError()
                                  : QStringLiteral("the bundle ends within the item's bytes"));
      return false;
    }
    problem(t, QStringLiteral("cannot write the file: %1").arg(errnoText()));
    return true;
  }
  ::fchmod(file.get(), 0644);
  // Comes after the last write, which would set a new modification time, and goes through the
  // descriptor, so the name is not looked up again.
  catalog.setFileAttributes(file.get(), t);
  if (!file.close()) {
    problem(t, QStringLiteral("cannot finish the file: %1").arg(errnoText()));
    return true;
  }
  ++result.itemsMade;
  return true;
}

// Runs after the items are made, since adding an item to a folder changes that folder's
// modification time. A folder that no longer opens is passed over without a problem, and a stopped
// run leaves the rest undated.
void unpacker::dateFolders() {
  // Last made first: dating a folder before its contents were made would not last.
  for (auto it = madeFolders.rbegin(); it != madeFolders.rend() && !stopping(); ++it)
    if (const fileDescriptor* fd = folder(*it))
      catalog.setFileAttributes(fd->get(), folders.value(*it).index);
}

void unpacker::run(const QString& bundle, const QString& target) {
  targetPath = target;
  const QByteArray encodedTarget = QFile::encodeName(target);
  // An existing target is accepted here; the open below then refuses one that is a symbolic link
  // or not a folder. From there on items are made relative to targetFd, and the path serves just
  // to ask for free space.
  if (::mkdir(encodedTarget.constData(), 0755) != 0 && errno != EEXIST) {
    problem(QStringLiteral("-"),
            QStringLiteral("cannot make the target folder: %1").arg(errnoText()));
    return;
  }
  targetFd.reset(::open(encodedTarget.constData(), folderFlags));
  if (!targetFd.valid()) {
    problem(QStringLiteral("-"),
            QStringLiteral("cannot open the target folder: %1").arg(errnoText()));
    return;
  }
  stream =
      std::make_unique<attachmentStream>(bundle, catalog.has(QStringLiteral("compressed")), false);
  // A compressed bundle can take long to read through even where nothing is written.
  if (control.stopRequested) stream->setStopCheck([this] { return stopping(); });
  const int64_t n = entryCount();
  // Has to be complete before the first file, because the files draw on one common sum: sizes 4
  // and 10 give 14. A malformed size reads as -1 and adds nothing.
  for (int64_t i = 0; i < n; ++i) {
    const QString t = QString::number(i);
    const QString sizeText = catalog.value(QStringLiteral("size") + t);
    if (!sizeText.isEmpty()) allowance += std::max<int64_t>(0, strictNumber(sizeText));
  }
  for (int64_t i = 0; i < n && !stopping(); ++i) {
    const QString t = QString::number(i);
    const QString name = catalog.getFileName(t);
    const QString bad = pathStuff::componentError(name);
    if (!bad.isEmpty()) {
      problem(t, QStringLiteral("refused name \"%1\": %2").arg(logger::peerText(name), bad));
      continue;
    }
    int32_t parentIndex = -1, depth = 1;
    const QString folderKey = QStringLiteral("folderID") + t;
    if (catalog.has(folderKey)) {
      // The int32_t cast could wrap a large number onto a folder that exists; `id >= i` refuses
      // it, as i stays below maxEntries. The same test shuts out an entry that names itself or a
      // later one.
      const int64_t id = strictNumber(catalog.value(folderKey));
      const auto found = folders.constFind(static_cast<int32_t>(id));
      if (id < 0 || id >= i || found == folders.constEnd()) {
        problem(t, QStringLiteral("its folder was not made"));
        continue;
      }
      parentIndex = static_cast<int32_t>(id);
      depth = found->depth + 1;
    }
    const QString sizeKey = QStringLiteral("size") + t;
    if (!catalog.has(sizeKey)) {
      problem(t, QStringLiteral("no size"));
      continue;
    }
    const bool isFolder = catalog.value(sizeKey).isEmpty();
    // The limit is for folders, so a file may still lie in a folder at depth 64. A refused folder
    // is not recorded, and what belongs inside it is refused in turn.
    if (isFolder && depth > maxNesting) {
      problem(t, QStringLiteral("folders nested more than %1 deep").arg(maxNesting));
      continue;
    }
    const fileDescriptor* parent = folder(parentIndex);
    if (!parent) {
      problem(t, QStringLiteral("cannot open its folder: %1").arg(errnoText()));
      continue;
    }
    if (isFolder)
      makeFolder(static_cast<int32_t>(i), t, parentIndex, *parent, name, depth);
    else if (!makeFile(t, *parent, name))
      break;
  }
  dateFolders();
  stream->close();
}

}  // namespace

namespace {

// Moves up to `count` bytes in chunks from `read` to `write`; stops at a short read, which is
// the source's end, or at a failed write. The bytes actually moved.
template <class Read, class Write>
int64_t copyInChunks(int64_t count, Read read, Write write, const progressSink& sent) {
  std::vector<char>& buffer = copyBuffer();
  int64_t copied = 0;
  while (copied < count) {
    // With 70000 bytes in the source and 100000 asked for, one read gives 70000, which are
    // written, reported to `sent` and, being fewer than wanted, end the loop. A chunk whose write
    // fails is not counted.
    const int64_t want = std::min(copyChunk, count - copied);
    const int64_t got = read(buffer.data(), want);
    if (got <= 0 || !write(buffer.data(), got)) break;
    copied += got;
    if (sent) sent(got);
    if (got < want) break;
  }
  return copied;
}

}  // namespace

int64_t copyStreamData(const fileDescriptor& source, attachmentStream& target, int64_t count,
                       const progressSink& sent) {
  return copyInChunks(
      count, [&](char* data, int64_t n) { return source.readFull(data, n); },
      [&](const char* data, int64_t n) { return target.write(data, n); }, sent);
}

int64_t copyStreamData(attachmentStream& source, const fileDescriptor& target, int64_t count) {
  // A plain bundle's bytes go from file to file in the kernel; whatever that leaves (an error
  // to report, files it cannot copy between) goes through the buffer.
  const int64_t moved = source.copyPlainTo(target, count);
  if (moved == count || source.atEnd() || source.failed()) return moved;
  return moved + copyInChunks(
                     count - moved, [&](char* data, int64_t n) { return source.read(data, n); },
                     [&](const char* data, int64_t n) { return target.writeAll(data, n); }, {});
}

int64_t decodeMacBinaryFile(const fileDescriptor& folder, const QString& name,
                            attachmentStream& source, int64_t count, int64_t allowance,
                            detachResult& result) {
  // Codes: 1 for a header that is not valid, 2 for a data fork too long for its segment or the
  // allowance, 3 for a file that cannot be made, 4 for a failed seek, copy or close.
  auto failure = [&](int code) {
    result.error = true;
    result.log.push_back({3, QStringLiteral("decodeMacBinaryFile"),
                          QStringLiteral("Unable to decode to ") + logger::peerText(name) +
                              QStringLiteral(" (err=") + stringUtilities::integerToString(code) +
                              QStringLiteral(")")});
    return int64_t{-1};
  };
  const int64_t start = source.getPosition();
  const macBinaryHeader header(source.read(std::min(count, macBinaryHeader::size)));
  if (!header.valid()) return failure(1);
  const int64_t data = header.dataLength();
  // The lengths come from the header, so they are held against the segment and the allowance
  // before a file is made. With the data at 128 and 9 bytes long, a segment of 384 passes and one
  // of 130 does not.
  if (header.dataOffset() + data > count || data > allowance) return failure(2);
  if (!source.setPosition(start + header.dataOffset())) return failure(4);
  const QByteArray encoded = QFile::encodeName(name);
  fileDescriptor file(::openat(folder.get(), encoded.constData(), newFileFlags, 0644));
  if (!file.valid()) return failure(3);
  const int64_t copied = copyStreamData(source, file, data);
  result.bytesWritten += copied;
  if (copied < data || !file.close()) {
    ::unlinkat(folder.get(), encoded.constData(), 0);
    return failure(4);
  }
  return copied;
}

detachResult unpackBundle(const attachmentsCatalog& catalog, const QString& bundle,
                          const QString& target, const detachControl& control) {
  detachResult result;
  unpacker(catalog, control, result).run(bundle, target);
  return result;
}

void reportDetachResult(const detachResult& result) {
  if (result.stopped) return;
  if (auto* log = theApp().theLog)
    for (const logEntry& entry : result.log) log->log(entry.level, entry.category, entry.text);
  if (result.error)
    showAlert(cautionAlert,
              QStringLiteral("There may have been an error extracting one or more attachments."));
}

void detachFilesFromBundle(const attachmentsCatalog& catalog, const QString& bundle,
                           const QString& target) {
  reportDetachResult(unpackBundle(catalog, bundle, target));
}

int64_t freeBytesOf(const QString& folder) {
  struct statvfs st {};
  if (::statvfs(QFile::encodeName(folder).constData(), &st) != 0) return -1;
  return static_cast<int64_t>(st.f_bavail) * static_cast<int64_t>(st.f_frsize);
}

bool leavesRoomFor(const freeSpaceProbe& freeBytes, const QString& folder, int64_t length) {
  const int64_t free = freeBytes ? freeBytes(folder) : freeBytesOf(folder);
  // An unknown amount, -1, ends as a refusal. With minFreeBytes + 500 free, 100 bytes pass and
  // 1000 do not.
  return free - length >= minFreeBytes;
}

QString getAttachmentFolderFromBundle(const QString& bundle) { return bundle + QLatin1Char('f'); }

QString XJNmakeAttachmentsFile(const QString& folder) {
  if (folder.isEmpty()) return {};
  const QByteArray path = QFile::encodeName(folder);
  if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST) return {};
  struct stat st {};
  if (::stat(path.constData(), &st) != 0 || !S_ISDIR(st.st_mode)) return {};
  // A name is taken while a bundle or an unpacked folder of that name is there, whatever it is.
  const auto taken = [&path](const QString& name) {
    struct stat item {};
    // Both "123" and "123f" must be free, or unpacking the new bundle would meet an existing
    // target. lstat sees a dangling link as taken, but an lstat that fails for any reason reads as
    // free.
    const QByteArray candidate = path + '/' + name.toLatin1();
    return ::lstat(candidate.constData(), &item) == 0 ||
           ::lstat((candidate + 'f').constData(), &item) == 0;
  };
  return folder + QLatin1Char('/') + messageIds().next(taken);
}

int64_t leastBundleLength(const attachmentsCatalog& catalog) {
  const int64_t count = std::min(
      maxEntries, std::max<int64_t>(0, strictNumber(catalog.value(QStringLiteral("count")))));
  int64_t content = 0;
  for (int64_t i = 0; i < count; ++i) {
    const QString t = QString::number(i);
    // Folders and items that were missing when the bundle was made have no bytes in it.
    if (!catalog.has(QStringLiteral("encoding") + t)) continue;
    const int64_t offset = strictNumber(catalog.value(QStringLiteral("offset") + t));
    const int64_t length = strictNumber(catalog.value(QStringLiteral("bundle_len") + t));
    if (offset >= 0 && length >= 0) content = std::max(content, offset + length);
  }
  if (!catalog.has(QStringLiteral("compressed")) || content == 0) return content;
  // Rounds up, so any content at all asks for at least a byte: 307200 gives 150 and 1 gives 1.
  return (content + leastCompressionRatio - 1) / leastCompressionRatio;
}

namespace {

// Copies the whole of `source` (`length` bytes) into `target`, in the kernel where it can.
bool copyWhole(const fileDescriptor& source, const fileDescriptor& target, int64_t length) {
  int64_t moved = 0;
  while (moved < length) {
    // With null offsets the kernel moves both descriptors' own positions, so the buffer loop below
    // picks up where this one stops, even at the very start when the kernel cannot copy between
    // these files.
    const ssize_t n =
        ::copy_file_range(source.get(), nullptr, target.get(), nullptr,
                          static_cast<size_t>(std::min(length - moved, copyChunk)), 0);
    if (n <= 0) break;
    moved += n;
  }
  if (moved < length)
    moved += copyInChunks(
        length - moved, [&](char* data, int64_t n) { return source.readFull(data, n); },
        [&](const char* data, int64_t n) { return target.writeAll(data, n); }, {});
  return moved == length;
}

}  // namespace

QString shareBundle(const QString& bundle, const QString& folder, QString& why,
                    const bundleSharing& how) {
  const QByteArray source = QFile::encodeName(bundle);
  // Stays open through the whole call: its device and inode numbers identify the file, and a copy
  // reads from it, whatever happens to the name meanwhile.
  fileDescriptor in(::open(source.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
  struct stat held {};
  if (!in.valid() || ::fstat(in.get(), &held) != 0 || !S_ISREG(held.st_mode)) {
    why = QStringLiteral("the attachments file cannot be read: ") +
          (in.valid() ? QStringLiteral("not a file") : errnoText());
    return {};
  }
  // A name another writer takes between its choice and its creation is given up for the next.
  for (int attempt = 0; attempt < 16; ++attempt) {
    const QString target = XJNmakeAttachmentsFile(folder);
    if (target.isEmpty()) {
      why = QStringLiteral("no attachments folder");
      return {};
    }
    const QByteArray path = QFile::encodeName(target);
    if (how.mayLink && ::linkat(AT_FDCWD, source.constData(), AT_FDCWD, path.constData(), 0) == 0) {
      // Linked by name: it must still be the file opened above.
      struct stat made {};
      // If the name was replaced after the open, the link leads to another file; it is then taken
      // away and the next attempt starts.
      if (::lstat(path.constData(), &made) == 0 && made.st_dev == held.st_dev &&
          made.st_ino == held.st_ino)
        return target;
      ::unlink(path.constData());
      continue;
    }
    // errno still comes from linkat here. Any other failure, such as a folder on another file
    // system, leads on to the copy, which needs disk space where a link does not.
    if (how.mayLink && errno == EEXIST) continue;
    if (!leavesRoomFor(how.freeBytes, folder, held.st_size)) {
      why = QStringLiteral("not enough disk space for attachments");
      return {};
    }
    fileDescriptor out(::open(path.constData(), newFileFlags, 0600));
    if (!out.valid()) {
      if (errno == EEXIST) continue;
      why = QStringLiteral("unable to copy attachments: ") + errnoText();
      return {};
    }
    if (::lseek(in.get(), 0, SEEK_SET) == 0 && copyWhole(in, out, held.st_size) && out.close())
      return target;
    // The text is made before unlink, which could change errno.
    why = QStringLiteral("unable to copy attachments: ") + errnoText();
    ::unlink(path.constData());
    return {};
  }
  why = QStringLiteral("no free name for attachments");
  return {};
}

alertHook setAlertHook(alertHook hook) {
  // Gives back the former hook, so that a caller can restore it; setting an empty hook sends
  // alerts to the log again.
  return std::exchange(installedAlertHook(), std::move(hook));
}

void showAlert(int32_t type, const QString& message) {
  if (const alertHook& hook = installedAlertHook()) {
    hook(type, message);
    return;
  }
  if (auto* log = theApp().theLog) log->log(3, QStringLiteral("alert"), message);
}

}  // namespace quillet::attachmentsStuff
