/*
 * Saves text and deletes, copies and moves whole trees, reporting failure through results and an
 * alert. The tree operations turn their QString paths into std::filesystem paths with toPath and
 * ask typeOf what an item is, so that a link is handled as a link. A move tries a plain rename
 * first and falls back to copyTree and deleteTree only between file systems. Contents are written
 * through QSaveFile, so a half-written text does not take the destination's name.
 */
#include "core/fileUtilities.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

#include "core/SystemAlerts.h"
#include "core/betaStuff.h"
#include "core/exceptions.h"
#include "core/treeRemoval.h"

namespace quillet::fileUtilities {

namespace fs = std::filesystem;

namespace {

fs::path toPath(const QString& path) { return fs::path(QFile::encodeName(path).toStdString()); }

// Runs `operation`, handing a runtime error to the exception reporter under `place` as a
// failure. The end-of-program signals pass through.
template <typename Operation>
bool reporting(const char* place, Operation operation) {
  // The two signals are caught before std::exception so that, even if they derive from it, they do
  // not become a false result.
  try {
    return operation();
  } catch (const EndException&) {
    throw;
  } catch (const ThreadEndException&) {
    throw;
  } catch (const std::exception& e) {
    betaStuff::betaException(e, QString::fromLatin1(place));
    return false;
  }
}

// Looks at the item itself, without throwing. A missing item gives not_found, while another error
// gives none.
fs::file_type typeOf(const fs::path& path) {
  std::error_code ec;
  return fs::symlink_status(path, ec).type();
}

bool deleteTree(const fs::path& path) {
  return treeRemoval::removeTree(QFile::decodeName(path.c_str())).isEmpty();
}

fs::perms permissionsOf(const fs::path& path) {
  std::error_code ec;
  return fs::symlink_status(path, ec).permissions() & fs::perms::all;
}

// Copies a regular file's contents through a temporary file that takes the destination's name
// only once it is complete. A link at the destination is replaced, not written through.
bool copyFile(const fs::path& source, const fs::path& destination) {
  QFile in(QFile::decodeName(source.c_str()));
  if (!in.open(QIODevice::ReadOnly)) return false;
  // QSaveFile resolves a link when it opens and would replace the file behind it, so the link has
  // to go first.
  if (typeOf(destination) == fs::file_type::symlink) {
    std::error_code ec;
    if (!fs::remove(destination, ec)) return false;
  }
  QSaveFile out(QFile::decodeName(destination.c_str()));
  out.setDirectWriteFallback(false);
  if (!out.open(QIODevice::WriteOnly)) return false;
  QByteArray chunk;
  // Reads at most 1 MiB at a time: 2.5 MiB takes three chunks and a fourth, empty read. An error
  // also reads as empty, so in.error() is asked after the loop.
  while (!(chunk = in.read(1 << 20)).isEmpty()) {
    if (out.write(chunk) != chunk.size()) {
      out.cancelWriting();
      break;
    }
  }
  if (in.error() != QFileDevice::NoError) out.cancelWriting();
  // After cancelWriting, commit discards the temporary file and returns false, so a short write or
  // a read error also ends here.
  if (!out.commit()) return false;
  std::error_code ec;
  fs::permissions(destination, permissionsOf(source), ec);
  return !ec;
}

bool copyTree(const fs::path& source, const fs::path& destination) {
  std::error_code ec;
  switch (typeOf(source)) {
    case fs::file_type::regular:
      return copyFile(source, destination);
    case fs::file_type::symlink: {
      const fs::path target = fs::read_symlink(source, ec);
      if (ec) return false;
      const fs::file_type there = typeOf(destination);
      // fs::remove would delete an empty folder, so a folder is refused before that call is
      // reached.
      if (there == fs::file_type::directory) return false;
      if (there != fs::file_type::not_found && !fs::remove(destination, ec)) return false;
      fs::create_symlink(target, destination, ec);
      return !ec;
    }
    case fs::file_type::directory: {
      fs::create_directory(destination, ec);
      // An existing folder is no error to create_directory, which is what lets a copy merge. A
      // link to a folder passes there too, and the type check refuses it.
      if (ec || typeOf(destination) != fs::file_type::directory) return false;
      // The owner must be able to fill the folder; its own bits come last.
      const fs::perms mode = permissionsOf(source);
      // A source folder of mode 0555 stands at 0755 while it is filled and gets 0555 at the end.
      fs::permissions(destination, mode | fs::perms::owner_all, ec);
      bool ok = !ec;
      // The listing is finished and its handle closed before any child is copied, so the recursion
      // does not hold one open folder per level.
      std::vector<fs::path> children;
      for (fs::directory_iterator it(source, ec), end; !ec && it != end; it.increment(ec))
        children.push_back(it->path());
      // The permissions call below overwrites ec, so a listing error is kept in ok.
      if (ec) ok = false;
      // copyTree stands left of && so that it runs even after an earlier child failed.
      for (const fs::path& child : children)
        ok = copyTree(child, destination / child.filename()) && ok;
      fs::permissions(destination, mode, ec);
      return ok && !ec;
    }
    default:
      // Devices, sockets and pipes are not files to copy; opening a pipe would wait forever.
      return false;
  }
}

// Whether `inner` is `outer` or lies inside it, after resolving links.
bool isWithin(const fs::path& inner, const fs::path& outer) {
  std::error_code ec;
  const fs::path a = fs::weakly_canonical(inner, ec);
  if (ec) return false;
  const fs::path b = fs::weakly_canonical(outer, ec);
  if (ec) return false;
  // Compares whole components: with outer /a/b, inner /a/b/c uses up all of outer and is within
  // it, while /a/bc differs at the second name and is not.
  auto [end, rest] = std::mismatch(b.begin(), b.end(), a.begin(), a.end());
  return end == b.end();
}

}  // namespace

namespace {

void cannotSave(const QString& path) {
  SystemAlerts::SystemAlert(
      SystemAlerts::cautionAlert,
      QStringLiteral("Couldn't open the file \"%1\".  It might be locked, or in use by another "
                     "application.  Try using a different file name.")
          .arg(QFileInfo(path).fileName()));
}

}  // namespace

bool fileUtilsSaveTextTo(const QString& path, const QString& text) {
  if (path.isEmpty()) return false;
  return reporting("fileUtilsSaveTextAs", [&] {
    QSaveFile file(path);
    const QByteArray bytes = text.toUtf8();
    // Stops at the first step that fails; without a commit, QSaveFile drops its temporary file
    // when destroyed. Sizes are compared in bytes: "Grüße" has 5 characters but 7 bytes.
    if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit())
      return true;
    cannotSave(path);
    return false;
  });
}

// The text and two callbacks that share the file are handed to the pump. A failure to open is
// settled here, before there is a pump, so `done` then runs before this function returns.
std::unique_ptr<textPump> fileUtilsSaveTextStreamed(const QString& path,
                                                    std::unique_ptr<textSource> text,
                                                    savedDone done) {
  if (path.isEmpty()) return nullptr;
  // Shared by the pump's sink and its end, so that it goes (uncommitted: the old file stays)
  // with the pump when the caller lets the pump go first.
  auto file = std::make_shared<QSaveFile>(path);
  if (!file->open(QIODevice::WriteOnly)) {
    const QString why = file->errorString();
    cannotSave(path);
    if (done) done(why, QString());
    return nullptr;
  }
  auto into = [file](const QString& piece) -> QString {
    const QByteArray bytes = piece.toUtf8();
    if (file->write(bytes) != bytes.size()) return file->errorString();
    return QString();
  };
  auto end = [file, path, done = std::move(done)](const QString& sinkFailure,
                                                  const QString& sourceFailure) {
    QString writeFailure = sinkFailure;
    // Commits only when neither side failed. A failed commit counts as a write failure and so
    // shows the alert too.
    if (writeFailure.isEmpty() && sourceFailure.isEmpty() && !file->commit())
      writeFailure = file->errorString();
    if (!writeFailure.isEmpty() || !sourceFailure.isEmpty()) file->cancelWriting();
    if (!writeFailure.isEmpty()) cannotSave(path);
    // A write failure hides a read failure, so at most one of the two texts is filled.
    if (done) done(writeFailure, writeFailure.isEmpty() ? sourceFailure : QString());
  };
  auto pump = std::make_unique<textPump>(std::move(text), std::move(into), std::move(end));
  pump->start();
  return pump;
}

QString fileUtilsSaveDialogStart(const QString& defaultName) {
  QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  if (folder.isEmpty() || !QFileInfo(folder).isDir()) folder = QDir::homePath();
  // Folders in the proposal are dropped: "../../etc/transcript.txt" gives "transcript.txt".
  const QString name = QFileInfo(defaultName).fileName();
  return name.isEmpty() ? folder : QDir(folder).filePath(name);
}

QString fileUtilsSaveDialogFilter(const QString& fileType) {
  if (fileType.compare(u"mailastext", Qt::CaseInsensitive) == 0)
    return QStringLiteral("Text files (*.txt);;All files (*)");
  return QStringLiteral("All files (*)");
}

QString fileUtilsGetApplicationFile() { return QCoreApplication::applicationFilePath(); }

QString fileUtilsGetResourcesFolder() {
  return resourcesFolderFor(QCoreApplication::applicationDirPath());
}

QString resourcesFolderFor(const QString& programFolder) {
  const QDir folder(programFolder);
  for (const QString& candidate :
       {QStringLiteral("../share/quillet5"), QStringLiteral("resources")}) {
    const QString path = QDir::cleanPath(folder.filePath(candidate));
    if (QFileInfo(path).isDir()) return path;
  }
  return {};
}

bool fileUtilsFullDelete(const QString& path) {
  if (path.isEmpty()) return false;
  return reporting("fileUtilsFullDelete", [&] { return deleteTree(toPath(path)); });
}

bool fileUtilsCopyFileOrFolder(const QString& source, const QString& destination) {
  if (source.isEmpty() || destination.isEmpty()) return false;
  return reporting("fileUtilsCopyFileOrFolder", [&] {
    const fs::path from = toPath(source), to = toPath(destination);
    // Copying a folder into itself would go on until the disk is full.
    if (typeOf(from) == fs::file_type::directory && isWithin(to, from)) return false;
    return copyTree(from, to);
  });
}

bool fileUtilsMoveFileOrFolder(const QString& source, const QString& destination) {
  if (source.isEmpty() || destination.isEmpty()) return false;
  return reporting("fileUtilsMoveFileOrFolder", [&] {
    std::error_code ec;
    fs::rename(toPath(source), toPath(destination), ec);
    // Only a cross-device error leads to the copy; others, such as a missing source, end the move
    // as false.
    if (ec == std::errc::cross_device_link) return moveAcrossVolumes(source, destination);
    return !ec;
  });
}

bool moveAcrossVolumes(const QString& source, const QString& destination) {
  const fs::path from = toPath(source), to = toPath(destination);
  if (typeOf(from) == fs::file_type::not_found) return false;
  // With a destination inside the source, the work folder could lie in the tree being copied, and
  // deleting the source would take the moved item with it.
  if (typeOf(from) == fs::file_type::directory && isWithin(to, from)) return false;
  // The work folder lies beside the destination, so that putting the copy in place is a rename.
  QTemporaryDir work(QFileInfo(destination).absolutePath() +
                     QStringLiteral("/.quillet-move-XXXXXX"));
  if (!work.isValid()) return false;
  work.setAutoRemove(false);
  const fs::path workPath = toPath(work.path());
  const fs::path copy = workPath / "new", old = workPath / "old";
  std::error_code ec;
  bool moved = copyTree(from, copy);
  const bool replacing = moved && typeOf(to) != fs::file_type::not_found;
  // A rename cannot replace a folder that has contents, so what stands at the destination is set
  // aside first, and only once the copy is complete.
  if (replacing) {
    fs::rename(to, old, ec);
    moved = !ec;
  }
  if (moved) {
    fs::rename(copy, to, ec);
    moved = !ec;
    if (!moved && replacing) fs::rename(old, to, ec);
  }
  deleteTree(workPath);
  return moved && deleteTree(from);
}

}  // namespace quillet::fileUtilities
