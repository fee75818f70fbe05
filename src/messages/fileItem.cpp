/*
 * Looks the path up afresh on each call and keeps no result, so exists() and length() can disagree
 * if the file changes between them.
 */
#include "messages/fileItem.h"

#include <QFileInfo>

namespace quillet {

bool fileItem::exists() const { return !path.isEmpty() && QFileInfo::exists(path); }

int64_t fileItem::length() const {
  if (path.isEmpty()) return 0;
  QFileInfo info(path);
  return info.isFile() ? info.size() : 0;
}

QString fileItem::name() const { return QFileInfo(path).fileName(); }

QString fileItem::absolutePath() const {
  return path.isEmpty() ? QString() : QFileInfo(path).absoluteFilePath();
}

}  // namespace quillet
