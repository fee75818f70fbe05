/*
 * Finds pictures, sounds and cursors by name, loads them at the first request and answers later
 * ones from a single cache. A picture accessor goes through the table to its row, then to the
 * cache, and only then to the file; a sound goes straight to its file name, which is also its key.
 * Both kinds of file come from the folder kept in the same cache, so changing the folder has to
 * empty it. The first thing loaded also registers the cleanup that empties the cache when the
 * application object ends.
 */
#include "app/appResources.h"

#include <QCoreApplication>
#include <QDir>
#include <QHash>
#include <optional>

#include "app/qtSound.h"
#include "core/ui/pictureFiles.h"

namespace quillet::appResources {

namespace {

// The accessor name is both what callers ask for and the cache key; the file name may differ, as
// with "clipdim", which reads "clip dim.png".
struct pictureSpec {
  const char* accessor;
  const char* file;
  bool transparent;
};

// The white pixels of the opaque ones are part of the picture.
constexpr pictureSpec kPictures[] = {
    {"nullFile", "nullFile.png", false},
    {"destDash", "destDash.png", false},
    {"destOff", "destOff.png", false},
    {"destOn", "destOn.png", false},
    {"clipdim", "clip dim.png", true},
    {"clip", "clip.png", true},
    {"iconMail", "iconMail.png", true},
    {"clock", "clock.png", true},
    {"clockon", "clockon.png", true},
    {"divH", "divH.png", true},
    {"divV", "divV.png", true},
    {"folder", "folder.png", true},
    {"groups", "groups.png", true},
    {"AboutBox", "AboutBox.png", false},
    {"logoBig", "logoBig.png", true},
    {"logoSmall", "logoSmall.png", true},
    {"statusBang", "statusBang.png", true},
    {"statusChecked", "statusChecked.png", true},
    {"statusPending", "statusPending.png", true},
    {"statusQuestion", "statusQuestion.png", true},
    {"statusReminder", "statusReminder.png", true},
    {"statusReply", "statusReply.png", true},
    {"statusRRcheck", "statusRRcheck.png", true},
    {"statusStared", "statusStared.png", true},
    {"statusUnread", "statusUnread.png", true},
};

// `loaded` tells a sound that was looked for and not found (true, null pointer) from one nobody
// has asked for yet (false).
struct soundSlot {
  bool loaded = false;
  std::shared_ptr<Sound> sound;
};

// An empty folder name turns pictures and sounds off, while the cursors, which need no file, still
// work.
struct cache {
  QString folder = QStringLiteral(":/quillet5");
  QHash<QString, QPixmap> pictures;
  QHash<QString, soundSlot> sounds;
  std::optional<QCursor> horizontal;
  std::optional<QCursor> vertical;
  bool cleanupRegistered = false;
};

cache& theCache() {
  static cache c;
  return c;
}

// Pixmaps, sounds and cursors must not outlive the application object they belong to.
void registerCleanup() {
  cache& c = theCache();
  // Without an application object the flag stays false, so a later load tries to register again.
  // Once it is set, further loads add no second routine.
  if (c.cleanupRegistered || !QCoreApplication::instance()) return;
  qAddPostRoutine(&releaseResources);
  c.cleanupRegistered = true;
}

QPixmap picture(const pictureSpec& spec) {
  cache& c = theCache();
  const QString key = QString::fromLatin1(spec.accessor);
  const auto found = c.pictures.constFind(key);
  if (found != c.pictures.constEnd()) return *found;
  // QDir takes an empty path as the working directory, so without this check pictures would be
  // picked up from wherever the program was started.
  if (c.folder.isEmpty()) return QPixmap();
  const QImage image =
      loadPicture(QDir(c.folder).filePath(QString::fromLatin1(spec.file)), spec.transparent);
  if (image.isNull()) return QPixmap();  // looked for again at the next call
  registerCleanup();
  // The copy returned shares its pixel data, and so its cache key, with the one kept.
  return *c.pictures.insert(key, QPixmap::fromImage(image));
}

// The name must match a table row exactly, including case; a misspelt one compiles and gives a
// null pixmap.
QPixmap picture(const char* accessor) { return pictureNamed(QString::fromLatin1(accessor)); }

std::shared_ptr<Sound> sound(const char* file) {
  cache& c = theCache();
  // Creates the slot if there is none. The reference is good only while nothing is inserted into
  // the hash or cleared from it.
  soundSlot& slot = c.sounds[QString::fromLatin1(file)];
  if (slot.loaded) return slot.sound;
  // Set before the file is looked at, so that the early return and a refused file are remembered
  // too: the next call returns the null pointer without touching the disk.
  slot.loaded = true;
  registerCleanup();
  if (c.folder.isEmpty()) return nullptr;
  const QString path = QDir(c.folder).filePath(QString::fromLatin1(file));
  if (qtSound::isWave(path)) slot.sound = std::make_shared<qtSound>(path);
  return slot.sound;
}

// Made on demand, because a QCursor needs the GUI application, which may not exist when the cache
// is built.
QCursor cursor(std::optional<QCursor>& slot, Qt::CursorShape shape) {
  if (!slot) {
    registerCleanup();
    slot.emplace(shape);
  }
  return *slot;
}

}  // namespace

QString resourcesFolder() { return theCache().folder; }

void setResourcesFolder(const QString& folder) {
  releaseResources();
  theCache().folder = folder;
}

// Pixmaps and sounds already handed out stay valid, since callers hold shared copies. The folder
// and the cleanup flag are kept.
void releaseResources() {
  cache& c = theCache();
  c.pictures.clear();
  c.sounds.clear();
  c.horizontal.reset();
  c.vertical.reset();
}

QImage loadPicture(const QString& file, bool transparent) {
  QImage image = pictureFiles::image(file);
  if (image.isNull() || !transparent) return image;
  // Gives every pixel an alpha channel and 32 bits, which the cast of the scan line to QRgb below
  // relies on.
  image = image.convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < image.height(); ++y) {
    auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      // The mask ignores alpha, so only pure white matches: 0xffffffff becomes 0, fully
      // transparent, while 0xfffafafa gives 0x00fafafa and stays.
      if ((row[x] & 0x00ffffff) == 0x00ffffff) row[x] = 0;
    }
  }
  return image;
}

QPixmap pictureNamed(const QString& accessor) {
  for (const pictureSpec& spec : kPictures) {
    if (accessor == QLatin1String(spec.accessor)) return picture(spec);
  }
  return QPixmap();
}

QPixmap nullFile() { return picture("nullFile"); }
QPixmap destDash() { return picture("destDash"); }
QPixmap destOff() { return picture("destOff"); }
QPixmap destOn() { return picture("destOn"); }
QPixmap AboutBox() { return picture("AboutBox"); }
QPixmap clipdim() { return picture("clipdim"); }
QPixmap clip() { return picture("clip"); }
QPixmap iconMail() { return picture("iconMail"); }
QPixmap clock() { return picture("clock"); }
QPixmap clockon() { return picture("clockon"); }
QPixmap divH() { return picture("divH"); }
QPixmap divV() { return picture("divV"); }
QPixmap folder() { return picture("folder"); }
QPixmap groups() { return picture("groups"); }
QPixmap logoBig() { return picture("logoBig"); }
QPixmap logoSmall() { return picture("logoSmall"); }
QPixmap statusBang() { return picture("statusBang"); }
QPixmap statusChecked() { return picture("statusChecked"); }
QPixmap statusPending() { return picture("statusPending"); }
QPixmap statusQuestion() { return picture("statusQuestion"); }
QPixmap statusReminder() { return picture("statusReminder"); }
QPixmap statusReply() { return picture("statusReply"); }
QPixmap statusRRcheck() { return picture("statusRRcheck"); }
QPixmap statusStared() { return picture("statusStared"); }
QPixmap statusUnread() { return picture("statusUnread"); }

QIcon programIcon() {
  QIcon icon;
  for (const QPixmap& size : {logoSmall(), logoBig()})
    if (!size.isNull()) icon.addPixmap(size);
  return icon;
}

std::shared_ptr<Sound> QuilletContinue() { return sound("QuilletContinue.wav"); }
std::shared_ptr<Sound> QuilletHangUp() { return sound("QuilletHangUp.wav"); }
std::shared_ptr<Sound> QuilletNew() { return sound("QuilletNew.wav"); }
std::shared_ptr<Sound> QuilletSend() { return sound("QuilletSend.wav"); }

QCursor cursorHorizontalAdjust() { return cursor(theCache().horizontal, Qt::SplitHCursor); }
QCursor cursorVerticalAdjust() { return cursor(theCache().vertical, Qt::SplitVCursor); }

}  // namespace quillet::appResources
