#include "archive/ZQfolders.h"

#include <QSet>
#include <algorithm>
#include <array>
#include <limits>

namespace quillet {

namespace {
const std::array<QString, 4> kBuiltIn = {QStringLiteral("All"), QStringLiteral("In"),
                                         QStringLiteral("Sending"), QStringLiteral("Trash")};

bool sameName(const QString& a, const QString& b) {
  return QString::compare(a, b, Qt::CaseInsensitive) == 0;
}
}  // namespace

ZQfolders::ZQfolders(const QString& dataFolder)
    : preferences(dataFolder, nullptr, QStringLiteral("folders"), QStringLiteral("prefs"),
                  QString()) {}

bool ZQfolders::isBuiltInName(const QString& name) {
  for (const QString& builtIn : kBuiltIn)
    if (sameName(name, builtIn)) return true;
  return false;
}

bool ZQfolders::isStorableName(const QString& name) {
  if (name.isEmpty()) return false;
  for (const QChar c : name) {
    if (c == u';' || c == u'|' || c.category() == QChar::Other_Control) return false;
    // The separators of lines and paragraphs end lines too where the text is read back.
    if (c == QChar::LineSeparator || c == QChar::ParagraphSeparator) return false;
  }
  return true;
}

const QStringList& ZQfolders::popUpCommands() {
  static const QStringList commands = {
      QStringLiteral("Transfer To"), QStringLiteral("New Folder\u2026"),
      QStringLiteral("Rename Folder\u2026"), QStringLiteral("Delete Folder"),
      QStringLiteral("Empty Trash")};
  return commands;
}

QString ZQfolders::nameRefusal(const QString& text, const QString& original) {
  if (text == QLatin1String("-") || !isStorableName(text))
    return QStringLiteral("A folder name cannot be \"-\" or hold \";\", \"|\" or a line end.");
  const QString inUse = QStringLiteral("That folder name is already in use.");
  if (isBuiltInName(text) || popUpCommands().contains(text, Qt::CaseInsensitive)) return inUse;
  // A folder may keep its own name, or change only the case of its letters.
  if (defined(text) && !sameName(text, original)) return inUse;
  return QString();
}

int32_t ZQfolders::newFolder(const QString& name) {
  if (!isStorableName(name) || isBuiltInName(name) || defined(name)) return 0;
  QSet<int32_t> taken;
  int32_t highest = kTrash;
  for (int32_t i = 0; i < len(); ++i) {
    taken.insert(nthValue(i).toInt());
    highest = std::max(highest, nthValue(i).toInt());
  }
  // Counting on above the highest number keeps a deleted folder's number from coming back.
  if (highest < std::numeric_limits<int32_t>::max()) nextID = std::max(nextID, highest + 1);
  // At most len() numbers are taken, so this ends within len() + 1 steps however the numbers
  // lie; past the int32 range the count starts again above the built-in folders.
  int32_t candidate = nextID;
  for (;;) {
    if (candidate <= kTrash && candidate >= kAll) candidate = kTrash + 1;
    if (!taken.contains(candidate)) break;
    candidate = candidate == std::numeric_limits<int32_t>::max() ? kTrash + 1 : candidate + 1;
  }
  nextID = candidate == std::numeric_limits<int32_t>::max() ? kTrash + 1 : candidate + 1;
  newFolder(name, candidate);
  return candidate;
}

bool ZQfolders::newFolder(const QString& name, int32_t folderID) {
  if (!isStorableName(name) || isBuiltInName(name)) return false;
  if (folderID >= kAll && folderID <= kTrash) return false;
  set(name, variant(folderID));
  return true;
}

int32_t ZQfolders::getFolderID(const QString& name) {
  for (size_t i = 0; i < kBuiltIn.size(); ++i)
    if (sameName(name, kBuiltIn[i])) return static_cast<int32_t>(i);
  return defined(name) ? get(name).toInt() : kAll;
}

QString ZQfolders::getFolderName(int32_t folderID) {
  if (folderID >= kAll && folderID <= kTrash) return kBuiltIn[static_cast<size_t>(folderID)];
  for (int32_t i = 0; i < len(); ++i)
    if (nthValue(i).toInt() == folderID) return nthKey(i);
  return QString();
}

}  // namespace quillet
