#include "messages/attachmentsCatalog.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <QDateTime>
#include <QFile>
#include <QHash>
#include <QSet>
#include <algorithm>
#include <cmath>
#include <optional>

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

QString iconFor(const QFileInfo& item, bool isFolder) {
  if (const auto& source = installedIconSource()) return source(item);
  static const QString page = plainIcon(false), folder = plainIcon(true);
  return isFolder ? folder : page;
}

QString number(int64_t n) { return QString::number(n); }

// What the catalog tells of an item, from one look at the file system (links followed, as
// QFileInfo does).
struct itemFacts {
  bool folder = false;
  int64_t size = 0;
  int mode = 0;
  int64_t modifiedMs = 0;
  int64_t createdMs = 0;  // the modification date where the file system keeps no creation date
};

int64_t milliseconds(const statx_timestamp& t) {
  return static_cast<int64_t>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

bool lookAt(const QString& path, itemFacts& facts) {
  struct statx st {};
  if (::statx(AT_FDCWD, QFile::encodeName(path).constData(), 0,
              STATX_TYPE | STATX_MODE | STATX_SIZE | STATX_MTIME | STATX_BTIME, &st) != 0)
    return false;
  facts.folder = S_ISDIR(st.stx_mode);
  facts.size = static_cast<int64_t>(st.stx_size);
  facts.mode = static_cast<int>(st.stx_mode & 0777);
  facts.modifiedMs = milliseconds(st.stx_mtime);
  const int64_t born = (st.stx_mask & STATX_BTIME) ? milliseconds(st.stx_btime) : 0;
  facts.createdMs = born != 0 ? born : facts.modifiedMs;
  return true;
}

// A date as the catalog writes it. Taken as UTC: the instant is the same, without a look at
// the local time zone for each of thousands of items.
QString dateText(int64_t ms) {
  return stringUtilities::doubleToString(
      dateUtilities::dateTimeToTotalSeconds(QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC)));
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
  // About eleven keys an item: made room for at once rather than by growing through them.
  catalog.reserve(catalog.Count() + 12 * static_cast<qsizetype>(items.size()) + 2);
  catalog.set(QStringLiteral("count"), number(static_cast<int64_t>(items.size())));
  for (size_t i = 0; i < items.size(); ++i) {
    itemFacts facts;
    if (!lookAt(items[i], facts)) {
      missingFile = true;
      continue;
    }
    const QFileInfo item(items[i]);
    const QString t = number(static_cast<int64_t>(i));
    catalog.set(QStringLiteral("name") + t,
                QString::fromLatin1(item.fileName().toUtf8().toBase64()));
    catalog.set(QStringLiteral("created") + t, dateText(facts.createdMs));
    catalog.set(QStringLiteral("modified") + t, dateText(facts.modifiedMs));
    catalog.set(QStringLiteral("nameEncoding") + t,
                stringUtilities::integerToString(textEncodings::kUTF8));
    if (i < folderIDs.size() && folderIDs[i] >= 0)
      catalog.set(QStringLiteral("folderID") + t, stringUtilities::integerToString(folderIDs[i]));
    if (facts.folder) {
      catalog.set(QStringLiteral("size") + t, QString());
    } else {
      // The low 32 bits as a signed number, as the format has it; the attacher refuses files
      // of 2 GiB or more, so this is the whole length.
      const auto size = static_cast<int32_t>(static_cast<uint32_t>(facts.size));
      catalog.set(QStringLiteral("size") + t, stringUtilities::integerToString(size));
      catalog.set(QStringLiteral("carbonPermissions") + t, QString::number(facts.mode, 8));
    }
    const QString icon = iconFor(item, facts.folder);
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

namespace {

// The key a received pair of `key` is kept under, if the catalog keeps it: a word of the format,
// followed by an entry's (or an icon's) index below the limit when the word takes one. The index
// is kept without leading zeros, so that one entry's pair cannot be kept many times over under
// ways of writing its index.
std::optional<QString> keptKey(QStringView key) {
  static const QSet<QString> plainWords{"count", "icon_count", "compressed"};
  static const QSet<QString> indexedWords{
      "name",      "nameencoding", "created",           "modified",
      "folderid",  "size",         "carbonpermissions", "bndlbit",
      "icn_index", "icon",         "encoding",          "offset",
      "bundle_len"};
  qsizetype digitsFrom = key.size();
  while (digitsFrom > 0 && key[digitsFrom - 1].isDigit() && key[digitsFrom - 1].unicode() < 0x80)
    --digitsFrom;
  const QString word = Dictionary::fold(key.left(digitsFrom).toString());
  if (digitsFrom == key.size())
    return plainWords.contains(word) ? std::optional(key.toString()) : std::nullopt;
  if (!indexedWords.contains(word)) return std::nullopt;
  QStringView digits = key.mid(digitsFrom);
  while (digits.size() > 1 && digits.front() == u'0') digits = digits.mid(1);
  if (digits.size() > 9 || digits.toInt() >= attachmentsCatalog::maxEntries) return std::nullopt;
  return key.left(digitsFrom).toString() + digits.toString();
}

}  // namespace

bool attachmentsCatalog::unserialize(const QString& text) {
  catalog = Dictionary();
  const QStringView all(text);
  // Room for a full catalog's pairs at once, but no more: the text may be all separators.
  catalog.reserve(std::min<qsizetype>(all.count(u':') + 1, 16 * maxEntries));
  const auto take = [&](QStringView entry) {
    const qsizetype at = entry.indexOf(u'.');
    if (at < 0) return;
    if (const std::optional<QString> key = keptKey(entry.left(at)))
      catalog.set(*key, variant(entry.mid(at + 1).toString()));
  };
  qsizetype from = 0;
  for (qsizetype at; (at = all.indexOf(u':', from)) >= 0; from = at + 1)
    take(all.mid(from, at - from));
  take(all.mid(from));
  return true;
}

std::shared_ptr<attachmentsCatalog> attachmentsCatalog::topLevelItems() const {
  auto kept = std::make_shared<attachmentsCatalog>();
  const double claimed = stringUtilities::val(value(QStringLiteral("count")));
  const int64_t count =
      claimed >= 1 ? static_cast<int64_t>(std::min<double>(claimed, maxEntries)) : 0;
  kept->catalog.set(QStringLiteral("count"), QString::number(count));
  auto copy = [&](const QString& key) {
    const variant found = catalog.lookup(key);
    if (!found.isNil()) kept->catalog.set(key, found);
  };
  for (int64_t i = 0; i < count; ++i) {
    const QString t = QString::number(i);
    if (has(QStringLiteral("folderID") + t) || !has(QStringLiteral("name") + t)) continue;
    copy(QStringLiteral("name") + t);
    // UTF-8, this system's own, is what a missing encoding reads as.
    const QString encodingKey = QStringLiteral("nameEncoding") + t;
    if (stringUtilities::val(value(encodingKey)) != textEncodings::kUTF8) copy(encodingKey);
    const QString iconKey = QStringLiteral("icn_index") + t;
    copy(iconKey);
    if (has(iconKey)) copy(QStringLiteral("icon") + value(iconKey));
  }
  return kept;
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
