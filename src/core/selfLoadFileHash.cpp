/*
 * Loads a stored hash from its file, or creates the file with defaults, on construction or later.
 */
#include "core/selfLoadFileHash.h"

#include <QFileInfo>

namespace quillet {

selfLoadFileHash::selfLoadFileHash(const QString& file, const QString& fileType)
    : fileHash(file, fileType) {
  // Virtual calls made from here do not reach a derived class yet; openLater leaves this step to
  // the caller.
  openOrCreate();
}

selfLoadFileHash::selfLoadFileHash(const QString& file, const QString& fileType, openLater)
    : fileHash(file, fileType) {}

void selfLoadFileHash::openOrCreate() {
  if (QFileInfo::exists(file())) {
    load();
  } else {
    setDefault();
    save();
  }
}

}  // namespace quillet
