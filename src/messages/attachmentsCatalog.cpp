#include "messages/attachmentsCatalog.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <QDateTime>
#include <QFile>
#include <QHash>
#include <cmath>

#include "core/dateUtilities.h"
#include "core/iconText.h"
#include "core/stringUtilities.h"
#include "messages/textEncodings.h"

namespace quillet {

namespace {

// A page with a folded corner, or a folder: what an item shows when no desktop icon is known.
QString plainIcon(bool folder) {
  iconText::pixels p;
  p.fill({255, 255, 255});
  const iconText::rgb ink{0, 0, 0};
  const iconText::rgb fill = folder ? iconText::rgb{236, 196, 92} : iconText::rgb{255, 255, 255};
  const int top = folder ? 4 : 1, bottom = folder ? 13 : 14, left = folder ? 1 : 3,
            right = folder ? 14 : 12;
  for (int y = top; y <= bottom; ++y)
    for (int x = left; x <= right; ++x) {
      const bool edge = y == top || y == bottom || x == left || x == right;
      p[iconText::kSide * y + x] = edge ? ink : fill;
    }
  if (folder)
    for (int x = left; x <= left + 5; ++x) p[iconText::kSide * (top - 1) + x] = ink;
  return iconText::encode(p);
}

attachmentsCatalog::iconSource& installedIconSource() {
  static attachmentsCatalog::iconSource source;
  return source;
}

QString iconFor(const QFileInfo& item) {
  if (const auto& source = installedIconSource()) return source(item);
  static const QString page = plainIcon(false), folder = plainIcon(true);
  return item.isDir() ? folder : page;
}

QString number(int64_t n) { return QString::number(n); }

// The creation date where the file system keeps one, else the modification date.
QDateTime creationDate(const QFileInfo& item) {
  const QDateTime born = item.birthTime();
  return born.isValid() ? born : item.lastModified();
}

// The entry's modification date as a time the file system takes; false when there is none.
bool modifiedTime(const attachmentsCatalog& catalog, const QString& index, timespec& when) {
  const QString text = catalog.value(QStringLiteral("modified") + index);
  if (text.isEmpty()) return false;
  const double seconds = stringUtilities::val(text);
  // Years 1904 to 9999 only: anything else is a damaged or hostile date.
  if (!std::isfinite(seconds) || seconds < 0 || seconds > 253402300799.0 + 2082844800.0)
    return false;
  when.tv_sec = dateUtilities::totalSecondsToDateTime(seconds).toSecsSinceEpoch();
  when.tv_nsec = 0;
  return true;
}

}  // namespace

attachmentsCatalog::iconSource attachmentsCatalog::setIconSource(iconSource source) {
  return std::exchange(installedIconSource(), std::move(source));
}

void attachmentsCatalog::buildFromDictionary(const std::vector<QString>& items,
                                             const std::vector<int32_t>& folderIDs) {
  QHash<QString, int64_t> icons;  // icon text to icon index
  catalog.set(QStringLiteral("count"), number(static_cast<int64_t>(items.size())));
  for (size_t i = 0; i < items.size(); ++i) {
    const QFileInfo item(items[i]);
    if (!item.exists()) {
      missingFile = true;
      continue;
    }
    const QString t = number(static_cast<int64_t>(i));
    catalog.set(QStringLiteral("name") + t,
                QString::fromLatin1(item.fileName().toUtf8().toBase64()));
    catalog.set(
        QStringLiteral("created") + t,
        stringUtilities::doubleToString(dateUtilities::dateTimeToTotalSeconds(creationDate(item))));
    catalog.set(QStringLiteral("modified") + t,
                stringUtilities::doubleToString(
                    dateUtilities::dateTimeToTotalSeconds(item.lastModified())));
    catalog.set(QStringLiteral("nameEncoding") + t,
                stringUtilities::integerToString(textEncodings::kUTF8));
    if (i < folderIDs.size() && folderIDs[i] >= 0)
      catalog.set(QStringLiteral("folderID") + t, stringUtilities::integerToString(folderIDs[i]));
    if (item.isDir()) {
      catalog.set(QStringLiteral("size") + t, QString());
    } else {
      // The low 32 bits as a signed number, as the format has it; the attacher refuses files
      // of 2 GiB or more, so this is the whole length.
      const auto size = static_cast<int32_t>(static_cast<uint32_t>(item.size()));
      catalog.set(QStringLiteral("size") + t, stringUtilities::integerToString(size));
      struct stat st {};
      const int mode = ::stat(QFile::encodeName(item.filePath()).constData(), &st) == 0
                           ? static_cast<int>(st.st_mode & 0777)
                           : 0644;
      catalog.set(QStringLiteral("carbonPermissions") + t, QString::number(mode, 8));
    }
    const QString icon = iconFor(item);
    auto found = icons.constFind(icon);
    if (found == icons.constEnd()) {
      found = icons.insert(icon, icons.size());
      catalog.set(QStringLiteral("icon") + number(found.value()), icon);
    }
    catalog.set(QStringLiteral("icn_index") + t, number(found.value()));
  }
  catalog.set(QStringLiteral("icon_count"), number(icons.size()));
}

QString attachmentsCatalog::serialize() {
  return stringUtilities::joinDictionary(catalog, QStringLiteral("."), QStringLiteral(":"));
}

bool attachmentsCatalog::unserialize(const QString& text) {
  catalog = stringUtilities::splitToDictionary(text, QStringLiteral("."), QStringLiteral(":"));
  return true;
}

QString attachmentsCatalog::value(const QString& key) const {
  return catalog.lookup(key).toString();
}

QString attachmentsCatalog::getFileName(const QString& index) const {
  const QString key = QStringLiteral("name") + index;
  if (!catalog.HasKey(key)) return {};
  const QByteArray bytes = QByteArray::fromBase64(value(key).toLatin1());
  const QString encoding = value(QStringLiteral("nameEncoding") + index);
  // Names from this system are UTF-8; so is the system's default text encoding here.
  return textEncodings::decode(
      bytes, encoding.isEmpty() ? textEncodings::kUTF8
                                : stringUtilities::toInt32(stringUtilities::val(encoding)));
}

bool attachmentsCatalog::setFileAttributes(const QString& item, const QString& index) const {
  timespec times[2] = {{0, UTIME_OMIT}, {}};
  if (!modifiedTime(*this, index, times[1])) return false;
  return ::utimensat(AT_FDCWD, QFile::encodeName(item).constData(), times, AT_SYMLINK_NOFOLLOW) ==
         0;
}

bool attachmentsCatalog::setFileAttributes(int fd, const QString& index) const {
  timespec times[2] = {{0, UTIME_OMIT}, {}};
  if (!modifiedTime(*this, index, times[1])) return false;
  return ::futimens(fd, times) == 0;
}

}  // namespace quillet
