/*
 * Deletes one bundle with its unpacked folder, or everything except a kept set. Both functions
 * compare the canonical attachments folder with the canonical parent of each bundle path, and
 * leave the last name unresolved so that a link there is treated as the link itself. Once deletion
 * has begun, a failure does not stop the rest, and the first one is what the caller gets back.
 */
#include "messages/bundleRemoval.h"

#include <QSet>
#include <filesystem>
#include <system_error>

#include "core/pathStuff.h"
#include "core/treeRemoval.h"
#include "messages/attachmentsStuff.h"

namespace quillet::bundleRemoval {

namespace fs = std::filesystem;

namespace {

fs::path toPath(const QString& text) { return fs::path(text.toStdString()); }

QString describe(const std::error_code& error) { return QString::fromStdString(error.message()); }

}  // namespace

QString deleteBundle(const QString& bundlePath, const QString& attachmentsFolder) {
  if (attachmentsFolder.isEmpty()) return QStringLiteral("no attachments folder");
  if (bundlePath.isEmpty()) return QStringLiteral("no bundle");
  std::error_code error;
  const fs::path folder = fs::canonical(toPath(attachmentsFolder), error);
  if (error) return QStringLiteral("attachments folder: ") + describe(error);

  // Purely textual, without looking at the disk: "/att/sub/../12" becomes "/att/12". Links in the
  // parent are resolved below.
  const fs::path bundle = toPath(bundlePath).lexically_normal();
  const fs::path name = bundle.filename();
  if (!pathStuff::isSafePathComponent(QString::fromStdString(name.string())))
    return QStringLiteral("not a bundle: ") + bundlePath;
  fs::path parent = bundle.parent_path();
  // A bare file name has an empty parent, which canonical cannot resolve; it is taken relative to
  // the working directory.
  if (parent.empty()) parent = ".";
  const fs::path realParent = fs::canonical(parent, error);
  // A bundle whose folder is gone has nothing left to delete.
  if (error == std::errc::no_such_file_or_directory) return QString();
  if (error) return QStringLiteral("bundle folder: ") + describe(error);
  if (realParent != folder) return QStringLiteral("not in the attachments folder: ") + bundlePath;

  // Built from the resolved parent, so what is deleted is what was just compared.
  const fs::path target = realParent / name;
  const fs::path unpacked = toPath(
      attachmentsStuff::getAttachmentFolderFromBundle(QString::fromStdString(target.string())));
  QString failure;
  // A link in place of the folder, and links inside it, go themselves, never followed.
  const QString removal = treeRemoval::removeTree(QString::fromStdString(unpacked.string()));
  if (!removal.isEmpty()) failure = QStringLiteral("unpacked folder: ") + removal;
  // Looks at the link, not its target: a link to a folder is no directory here and goes on to the
  // remove below.
  const fs::file_status status = fs::symlink_status(target, error);
  if (!error && fs::is_directory(status)) {
    if (failure.isEmpty()) failure = QStringLiteral("not a bundle file: ") + bundlePath;
    return failure;
  }
  // A missing file is no error to fs::remove, so deleting the same bundle twice succeeds.
  fs::remove(target, error);
  if (error && failure.isEmpty()) failure = QStringLiteral("bundle: ") + describe(error);
  return failure;
}

QString clearAttachmentsFolder(const QString& attachmentsFolder, const QStringList& keep) {
  if (attachmentsFolder.isEmpty()) return QStringLiteral("no attachments folder");
  std::error_code error;
  const fs::path folder = fs::canonical(toPath(attachmentsFolder), error);
  // Names are enough, as each has been found to lie directly in the folder. With folder "/att",
  // keeping "/att/12" and "/other/13" holds only "12", and an item "13" in "/att" still goes.
  QSet<QString> kept;
  if (!error)
    for (const QString& path : keep) {
      const fs::path bundle = toPath(path).lexically_normal();
      const QString name = QString::fromStdString(bundle.filename().string());
      if (path.isEmpty() || !pathStuff::isSafePathComponent(name)) continue;
      std::error_code parentError;
      fs::path parent = bundle.parent_path();
      if (parent.empty()) parent = ".";
      if (fs::canonical(parent, parentError) == folder && !parentError) kept.insert(name);
    }
  // Also taken when the folder could not be resolved, since no name is kept then.
  if (kept.isEmpty()) return treeRemoval::removeTree(attachmentsFolder);

  // The names are read first: deleting while the listing runs could pass items over.
  QStringList doomed;
  // A listing error ends the loop; the names read so far are still deleted, and the error is
  // reported as the first failure.
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    const QString name = QString::fromStdString(it->path().filename().string());
    if (!kept.contains(name)) doomed << name;
  }
  QString failure;
  if (error) failure = QStringLiteral("attachments folder: ") + describe(error);
  for (const QString& name : doomed) {
    const QString removal =
        treeRemoval::removeTree(QString::fromStdString((folder / toPath(name)).string()));
    if (!removal.isEmpty() && failure.isEmpty()) failure = removal;
  }
  return failure;
}

}  // namespace quillet::bundleRemoval
