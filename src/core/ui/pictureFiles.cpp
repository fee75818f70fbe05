/*
 * Image decodes the file, pixmap converts that image and icon wraps the pixmap, so a file that
 * cannot be read comes out as null at each stage.
 */
#include "core/ui/pictureFiles.h"

#include <QFileInfo>
#include <QImageReader>

namespace quillet::pictureFiles {

QImage image(const QString& file) {
  const QByteArray format = QFileInfo(file).suffix().toLatin1();
  if (format.isEmpty()) return {};
  QImageReader reader(file, format);
  reader.setAutoDetectImageFormat(false);
  return reader.read();
}

QPixmap pixmap(const QString& file) { return QPixmap::fromImage(image(file)); }

QIcon icon(const QString& file) {
  const QPixmap picture = pixmap(file);
  return picture.isNull() ? QIcon() : QIcon(picture);
}

}  // namespace quillet::pictureFiles
