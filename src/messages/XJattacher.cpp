#include "messages/XJattacher.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cstring>
#include <utility>

#include "core/appContext.h"
#include "core/logger.h"
#include "core/tickClock.h"
#include "messages/attachmentsStuff.h"
#include "messages/bundleRemoval.h"
#include "messages/compressionProbe.h"

namespace quillet {

namespace {

bool isInvisible(const QString& name) { return name.startsWith(QLatin1Char('.')); }

void logProblem(const QString& text) {
  if (auto* log = theApp().theLog) log->log(3, QStringLiteral("XJattacher"), text);
}

// What packing looks at: items that exist and are not folders (through a link, as the item the
// user chose). The size of one, or -1 for anything else.
int64_t packedFileSize(const QString& path) {
  struct stat st {};
  if (::stat(QFile::encodeName(path).constData(), &st) != 0 || S_ISDIR(st.st_mode)) return -1;
  return static_cast<int64_t>(st.st_size);
}

struct folderChild {
  QString name;
  bool isFolder = false;
  int64_t size = 0;
};

// The files and folders directly in `folder`, hidden ones too, by name (code unit order, as
// QDir::Name sorts); links and special files are left out, as packing never follows a link.
// Each is looked at once, relative to the open folder: a folder of ten thousand files is listed
// without ten thousand walks of its path.
std::vector<folderChild> folderChildren(const QString& folder) {
  std::vector<folderChild> children;
  const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return children;
  DIR* listing = ::fdopendir(fd);
  if (!listing) {
    ::close(fd);
    return children;
  }
  while (const dirent* entry = ::readdir(listing)) {
    if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
    struct stat st {};
    if (::fstatat(fd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) continue;
    children.push_back(
        {QFile::decodeName(entry->d_name), S_ISDIR(st.st_mode), static_cast<int64_t>(st.st_size)});
  }
  ::closedir(listing);  // closes fd too
  std::sort(children.begin(), children.end(),
            [](const folderChild& a, const folderChild& b) { return a.name < b.name; });
  return children;
}

}  // namespace

XJattacher::XJattacher(attacherProgressClient* progress, attacherMenu* button)
    : myButton(button), progress(progress) {}

int32_t XJattacher::addItem(const QString& path, bool isFolder, int64_t size, int32_t folderID,
                            QString& refusal) {
  const QString name = QFileInfo(path).fileName();
  if (static_cast<int64_t>(attachments.size()) >= maxItems) {
    refusal = QStringLiteral(
                  "The attachments would hold more than 10,000 items, so \"%1\" was not attached.")
                  .arg(addingName);
    return 0;
  }
  if (!isFolder && size > attachmentStream::maxLength) {
    refusal = QStringLiteral("\"%1\" is 2 GB or larger and cannot be attached.").arg(name);
    return 0;
  }
  if (!isFolder && size > attachmentStream::maxLength - totalBytes) {
    refusal =
        QStringLiteral("The attachments would come to 2 GB or more, so \"%1\" was not attached.")
            .arg(addingName);
    return 0;
  }
  attachments.push_back(path);
  attachmentFolderIDs.push_back(folderID);
  if (!isFolder) {
    totalBytes += size;
    return isInvisible(name) ? 0 : 1;
  }
  // This system has no packages (folders shown as one document): a folder counts what it holds.
  return addFolderCarbon(path, static_cast<int32_t>(attachments.size() - 1), refusal);
}

int32_t XJattacher::addFolderCarbon(const QString& folder, int32_t folderID, QString& refusal) {
  int32_t count = 0;
  const QString prefix = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
  for (const folderChild& child : folderChildren(folder)) {
    count += addItem(prefix + child.name, child.isFolder, child.size, folderID, refusal);
    if (!refusal.isEmpty()) return count;
  }
  return std::max(1, count);
}

bool XJattacher::add(const QString& item) {
  const QFileInfo chosen(item);
  const QString path = chosen.absoluteFilePath();
  if (attachedPaths.contains(path)) return true;
  // A link the user chose stands for what it points to.
  const QFileInfo real(chosen.isSymLink() ? chosen.canonicalFilePath() : path);
  if (real.filePath().isEmpty() || !(real.isFile() || real.isDir())) {
    logProblem(QStringLiteral("not attached, neither a file nor a folder: ") + path);
    return false;
  }
  const size_t mark = attachments.size();
  const int64_t bytesMark = totalBytes;
  QString refusal;
  addingName = chosen.fileName();
  const int32_t count = addItem(real.absoluteFilePath(), real.isDir(), real.size(), -1, refusal);
  if (!refusal.isEmpty()) {
    attachments.resize(mark);
    attachmentFolderIDs.resize(mark);
    totalBytes = bytesMark;
    attachmentsStuff::showAlert(attachmentsStuff::cautionAlert, refusal);
    return false;
  }
  trueCount += count;
  attachedPaths.insert(path, 1);
  return true;
}

void XJattacher::clear() {
  attachedPaths.clear();
  attachments.clear();
  attachmentFolderIDs.clear();
  trueCount = 0;
  totalBytes = 0;
}

QString XJattacher::getText(const QString& separator) const {
  QStringList names;
  for (size_t i = 0; i < attachments.size(); ++i)
    if (attachmentFolderIDs[i] < 0 && QFileInfo::exists(attachments[i]))
      names << QFileInfo(attachments[i]).fileName();
  return names.join(separator);
}

QString XJattacher::getMissingAttachmentPaths() const {
  QStringList missing;
  for (const QString& path : attachments)
    if (!QFileInfo::exists(path)) missing << path;
  return missing.join(QLatin1Char('\r'));
}

QString XJattacher::buildString() const {
  QStringList paths;
  for (size_t i = 0; i < attachments.size(); ++i)
    if (attachmentFolderIDs[i] < 0) paths << attachments[i];
  return paths.join(QLatin1Char('\r'));
}

void XJattacher::buildMenu(bool showPaths) {
  if (attachments.empty() || !myButton) return;
  myButton->appendMenuItem(QStringLiteral("-"), true);
  for (size_t i = 0; i < attachments.size(); ++i) {
    if (attachmentFolderIDs[i] >= 0) continue;
    const QFileInfo info(attachments[i]);
    myButton->appendMenuItem(showPaths ? attachments[i] : info.fileName(), info.exists());
  }
}

std::shared_ptr<attachmentsCatalog> XJattacher::makeAttachmentsCatalog() {
  auto catalog = std::make_shared<attachmentsCatalog>();
  catalog->buildFromDictionary(attachments, attachmentFolderIDs);
  return catalog;
}

bool XJattacher::shouldCompress() const {
  int64_t compressed = 0, other = 0;
  // The files whose names do not tell: judged by a sample of their bytes.
  std::vector<std::pair<QString, int64_t>> unnamed;
  for (const QString& path : attachments) {
    const int64_t size = packedFileSize(path);
    if (size < 0) continue;
    // Creator codes have no place on Linux: the name's extension tells first.
    if (compressionProbe::hasCompressedExtension(QFileInfo(path).fileName()))
      compressed += size;
    else
      unnamed.emplace_back(path, size);
  }
  compressionProbe probe;
  // A file that cannot be read counts by its name alone.
  const auto sampledCompressed = [&probe](const std::pair<QString, int64_t>& file) {
    return probe.savesTooLittle(file.first, file.second).value_or(false);
  };
  if (static_cast<int64_t>(unnamed.size()) <= maxSampledFiles) {
    for (const auto& file : unnamed) (sampledCompressed(file) ? compressed : other) += file.second;
  } else {
    // Many files: each large one is sampled, and the small ones are split in the proportion
    // found in an even spread of them, so that the decision costs a bounded number of reads.
    int64_t unnamedBytes = 0;
    for (const auto& file : unnamed) unnamedBytes += file.second;
    const int64_t large = std::max<int64_t>(1, unnamedBytes / maxSampledFiles);
    std::vector<const std::pair<QString, int64_t>*> small;
    int64_t smallBytes = 0;
    for (const auto& file : unnamed) {
      if (file.second >= large) {
        (sampledCompressed(file) ? compressed : other) += file.second;
      } else {
        small.push_back(&file);
        smallBytes += file.second;
      }
    }
    int64_t seen = 0, seenCompressed = 0;
    const auto smallCount = static_cast<int64_t>(small.size());
    const int64_t samples = std::min(smallCount, maxSampledFiles);
    for (int64_t k = 0; k < samples; ++k) {
      // Spread evenly but not at a fixed step, which could fall in with a pattern of names.
      const auto& file = *small[static_cast<size_t>((2 * k + 1) * smallCount / (2 * samples))];
      seen += file.second;
      if (sampledCompressed(file)) seenCompressed += file.second;
    }
    const auto smallCompressed =
        seen > 0 ? static_cast<int64_t>(static_cast<double>(smallBytes) * seenCompressed / seen)
                 : 0;
    compressed += smallCompressed;
    other += smallBytes - smallCompressed;
  }
  return other > 250000 && static_cast<double>(compressed) / 2 < static_cast<double>(other);
}

void XJattacher::encodeFile(const QString& file, attachmentStream& stream, int64_t& length,
                            QString& mode) {
  const int64_t start = stream.getPosition();
  // MacBinary is for receivers on another system; this one sends every file as it is.
  mode = QStringLiteral("none");
  fileDescriptor source(
      ::open(QFile::encodeName(file).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
  struct stat st {};
  if (source.valid() && ::fstat(source.get(), &st) == 0 && S_ISREG(st.st_mode)) {
    attachmentsStuff::progressSink sent;
    if (transferProgress)
      sent = [this](int64_t bytes) { transferProgress->increaseSent(progressID, bytes); };
    // A file read in one piece gains nothing from reading ahead.
    if (st.st_size > attachmentsStuff::copyChunk)
      ::posix_fadvise(source.get(), 0, 0, POSIX_FADV_SEQUENTIAL);
    attachmentsStuff::copyStreamData(source, stream, st.st_size, sent);
  } else {
    logProblem(QStringLiteral("cannot read ") + file + QStringLiteral(", sent empty"));
  }
  length = stream.getPosition() - start;
}

std::shared_ptr<XJattachments> XJattacher::writeAttachmentsToBundle(
    const QString& file, const std::shared_ptr<attachmentsCatalog>& catalog, const QString& mode,
    bool compressed) {
  attachmentStream stream(file, compressed, true);
  // Only a file this run created is ever deleted again.
  const bool created = stream.isOpen();
  const QString captionTemplate =
      compressed ? QStringLiteral("Compressing: $1") : QStringLiteral("Attaching: $1");
  QString savedCaption;
  if (transferProgress) {
    int64_t total = 0;
    for (const QString& path : attachments) total += std::max<int64_t>(0, packedFileSize(path));
    progressID = QString::number(tickClock::monotonic().ticks());
    transferProgress->addItem(progressID, total, 0);
    savedCaption = transferProgress->getCaption();
  }
  int64_t offset = 0;
  for (size_t i = 0; i < attachments.size() && !stream.failed(); ++i) {
    const QString& path = attachments[i];
    const int64_t size = packedFileSize(path);
    if (size < 0) continue;
    if (progress || transferProgress) {
      const QString caption =
          QString(captionTemplate).replace(QLatin1String("$1"), QFileInfo(path).fileName());
      if (progress) {
        progress->attacherProgressClientSetCaption(caption);
        progress->attacherProgressClientSetLength(size);
      }
      if (transferProgress) transferProgress->setCaption(caption);
    }
    QString encoding = mode;
    int64_t length = 0;
    encodeFile(path, stream, length, encoding);
    const QString t = QString::number(static_cast<int64_t>(i));
    catalog->catalog.set(QStringLiteral("encoding") + t, encoding);
    catalog->catalog.set(QStringLiteral("offset") + t, QString::number(offset));
    catalog->catalog.set(QStringLiteral("bundle_len") + t, QString::number(length));
    // The receiver writes no more than the sizes add up to: they must tell what was sent, also
    // of a file that changed since it was attached.
    catalog->catalog.set(QStringLiteral("size") + t, QString::number(length));
    offset += length;
  }
  if (transferProgress) {
    transferProgress->removeItem(progressID);
    transferProgress->setCaption(savedCaption);
  }
  if (!stream.close()) {
    logProblem(QStringLiteral("bundle not written: ") + stream.lastError());
    if (created) bundleRemoval::deleteBundle(file, QFileInfo(file).absolutePath());
    attachmentsStuff::showAlert(
        attachmentsStuff::cautionAlert,
        QStringLiteral("The attachments could not be packed (%1).").arg(stream.lastError()));
    return nullptr;
  }
  return std::make_shared<XJattachments>(std::make_shared<fileItem>(file), catalog);
}

std::shared_ptr<XJattachments> XJattacher::bundleAttachments(const QString& folder,
                                                             bool useCompression,
                                                             const QString& encoding) {
  if (getCount() < 1) return nullptr;
  if (progress) progress->attacherProgressClientStart(QStringLiteral("Attaching Files"));
  std::shared_ptr<XJattachments> result;
  const auto catalog = makeAttachmentsCatalog();
  if (catalog->missingFile) {
    attachmentsStuff::showAlert(
        attachmentsStuff::cautionAlert,
        QStringLiteral("A file was unable to be found during the attachment process!"));
  } else {
    const bool compressed = useCompression && shouldCompress();
    if (compressed) catalog->catalog.set(QStringLiteral("compressed"), QStringLiteral("1"));
    const QString file = attachmentsStuff::XJNmakeAttachmentsFile(folder);
    if (file.isEmpty())
      logProblem(QStringLiteral("no attachments folder at ") + folder);
    else
      result = writeAttachmentsToBundle(file, catalog, encoding, compressed);
  }
  if (progress) progress->attacherProgressClientDone();
  return result;
}

}  // namespace quillet
