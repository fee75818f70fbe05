#pragma once
// Pictures read from files (the program's own, compiled in under ":/quillet5", or on the disk) as
// the format their name ends with says. Qt left to find the format in the contents loads every
// image plug-in installed, and the libraries under them, into the process on the first picture:
// a cost each start would pay for pictures that are all PNG.
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QString>

namespace quillet::pictureFiles {

// The picture in `file`, read as its suffix names it; null when the file is missing, is no
// picture of that format or has no suffix.
QImage image(const QString& file);
QPixmap pixmap(const QString& file);
// An icon of that picture. Copies share one picture: make it once and keep it, rather than one
// per use, which would read the file again for each.
QIcon icon(const QString& file);

}  // namespace quillet::pictureFiles
