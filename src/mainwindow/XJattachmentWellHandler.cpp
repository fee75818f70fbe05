/*
 * Keeps a list of unpacked bundles, draws an icon for each top-level item found on disk, and hands
 * those items out by save dialog, drag or deletion. addAttachments fills the list and itemsOf
 * turns an entry's catalog into checked paths; the picture, the drag and the saving all start from
 * itemsOf. The mouse handlers share `pressed`: the timer, a far move or the release clears it, so
 * one press leads to at most one click or drag. Both routes then call startCleanup, and
 * deleteAfterDrag later judges by the folders on disk which entries are finished. The widgets
 * belong to the window, hence the null checks.
 */
#include "mainwindow/XJattachmentWellHandler.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QDrag>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMimeData>
#include <QPainter>
#include <QSet>
#include <QUrl>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "core/appContext.h"
#include "core/betaStuff.h"
#include "core/fileUtilities.h"
#include "core/logger.h"
#include "core/pathStuff.h"
#include "core/ui/fileIconUtilities.h"
#include "core/ui/slicedTextInserter.h"
#include "mainwindow/AttachmentThrobber.h"
#include "mainwindow/attachmentCleanupTimer.h"
#include "messages/XJdetacherThread.h"
#include "messages/XJmessage.h"
#include "messages/attachmentsCatalog.h"
#include "messages/attachmentsStuff.h"
#include "messages/bundleRemoval.h"
#include "messages/fileItem.h"
#include "widgets/anchorLayout.h"

namespace quillet {

namespace {

// The log is looked up at each call; while the application has none, the text is dropped.
void logProblem(const QString& category, const QString& text) {
  if (auto* log = theApp().theLog) log->log(3, category, text);
}

// Whether `path` is a folder itself, not a link to one.
bool isFolder(const QString& path) {
  struct stat st {};
  // The encoded name is a temporary that lives until the end of this expression, so the pointer
  // stays valid for the call. S_ISDIR is asked only after lstat succeeded and filled `st`.
  return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The folder's items, counted up to two; -1 when it cannot be read. The one item's name goes to
// `only` when there is exactly one. A folder may hold very many items: this reads no further
// than it must.
int countUpToTwo(const QString& folder, QByteArray& only) {
  DIR* dir = ::opendir(QFile::encodeName(folder).constData());
  if (!dir) return -1;
  int count = 0;
  // Two is enough, because the caller only tells empty, exactly one and more apart.
  while (count < 2) {
    const dirent* found = ::readdir(dir);
    if (!found) break;
    if (std::strcmp(found->d_name, ".") == 0 || std::strcmp(found->d_name, "..") == 0) continue;
    // Copied at once, since the next readdir or closedir may invalidate the record. With a result
    // of 2 this holds the second name read, so it means something only when the result is 1.
    only = found->d_name;
    ++count;
  }
  ::closedir(dir);
  return count;
}

// A cancelled dialog gives an empty string, which doMove takes as "leave this one where it is".
QString defaultSaveTarget(QWidget* parent, const QString& name) {
  return QFileDialog::getSaveFileName(parent, QString(),
                                      fileUtilities::fileUtilsSaveDialogStart(name));
}

}  // namespace

XJattachmentWellHandler::XJattachmentWellHandler(imageWell* control,
                                                 XJattachmentWellPicture* picture,
                                                 QString attachmentsFolder, const tickClock& clock)
    : attachmentsFolder(std::move(attachmentsFolder)), clock(clock) {
  // The three hooks get their working defaults here; a caller may replace them once the
  // constructor is done.
  bundleBusy = &XJdetacherThread::isUnpacking;
  runDrag = [this](std::unique_ptr<QMimeData> data) {
    auto* drag = new QDrag(well.data());  // deleted by Qt when the drag is over
    // QDrag takes ownership of the data, hence the release.
    drag->setMimeData(data.release());
    if (well && !well->image().isNull()) drag->setPixmap(QPixmap::fromImage(well->image()));
    // This blocks in a nested event loop until the drop or the cancel. The resulting action is not
    // used: whether files really left is read from the unpack folders by the clean-up.
    drag->exec(Qt::MoveAction | Qt::CopyAction, Qt::MoveAction);
  };
  askSaveTarget = [this](const QString& name) {
    return defaultSaveTarget(well ? well->window() : nullptr, name);
  };
  pressTimer.setSingleShot(true);
  pressTimer.setInterval(static_cast<int>(tickClock::toMilliseconds(clickTicks)));
  // The connection ends with pressTimer, a member, so the lambda cannot outlive the handler.
  // Without a pending press a timeout does nothing.
  QObject::connect(&pressTimer, &QTimer::timeout, &pressTimer, betaStuff::guardedSlot([this] {
    if (pressed) decidedDrag();
  }));
  betaStuff::guarded([&] {
    well = control;
    wellPic = picture;
    // From here on the well sends its press, move and release events to this handler.
    if (well) well->client = this;
    if (wellPic) wellPic->initialize(this);
    throbber = std::make_unique<AttachmentThrobber>(control);
    // The throbber has just been made and is not running, so the inner function is enough; the
    // picture control is hidden separately below.
    setVisible_(false);
    if (wellPic) wellPic->hide();
  });
}

XJattachmentWellHandler::~XJattachmentWellHandler() {
  // The well may already be gone with its window, or may serve another client by now; the pointer
  // is cleared only if it still points here.
  if (well && well->client == this) well->client = nullptr;
}

// ---- entries ------------------------------------------------------------------------------------

int XJattachmentWellHandler::entryIndex(const QString& id) const {
  // Ids are unique in the list because addAttachments replaces an entry of the same id, so the
  // first match is the only one. Callers must test for -1 before they turn the result into an
  // index.
  for (size_t i = 0; i < held.size(); ++i)
    if (held[i].id == id) return static_cast<int>(i);
  return -1;
}

void XJattachmentWellHandler::addAttachments(const QString& id, const QString& bundle,
                                             std::shared_ptr<attachmentsCatalog> catalog) {
  if (!catalog || bundle.isEmpty()) return;
  // The well may hold its entries for the whole run: it keeps only what it shows of each, so
  // that the message and its full catalog go once they are handled.
  auto shown = catalog->topLevelItems();
  // Drops this function's share before the redraw, so a caller that moved its pointer in leaves no
  // full catalog behind.
  catalog.reset();
  // An entry of the same id is replaced in its place, so the icons keep their order. A new one
  // goes to the end. Visibility is not touched here.
  const int at = entryIndex(id);
  if (at >= 0)
    held[static_cast<size_t>(at)] = {id, bundle, std::move(shown)};
  else
    held.push_back({id, bundle, std::move(shown)});
  refreshPicture();
}

void XJattachmentWellHandler::addAttachments(XJmessage& message) {
  betaStuff::guarded([&] {
    auto catalog = message.get("encsCat").as<attachmentsCatalog>();
    auto bundle = message.get("encs").as<fileItem>();
    // Both parts are needed: the catalog gives the names and icons, the path leads to the unpack
    // folder.
    if (!catalog || !bundle) return;
    addAttachments(message.get("id").toString(), bundle->path, catalog);
  });
}

void XJattachmentWellHandler::clearAttachments() { held.clear(); }

QString XJattachmentWellHandler::deleteAttachments() {
  QStringList problems;
  // The survivors are gathered in a second list, so nothing is erased while the loop runs over
  // `held`.
  std::vector<entry> kept;
  for (entry& e : held) {
    // A bundle still being unpacked is kept without counting as a problem, so the report can be
    // empty while an entry remains.
    if (bundleBusy && bundleBusy(e.bundle)) {
      kept.push_back(std::move(e));
      continue;
    }
    const QString error = bundleRemoval::deleteBundle(e.bundle, attachmentsFolder);
    if (error.isEmpty()) continue;
    // Kept, so that the well goes on showing what could not be deleted.
    problems << error;
    kept.push_back(std::move(e));
  }
  held = std::move(kept);
  refreshPicture();
  // One kept entry, busy or failed, is enough to leave the well on screen.
  if (held.empty()) setVisible(false);
  const QString report = problems.join(QStringLiteral("; "));
  if (!report.isEmpty()) logProblem(QStringLiteral("deleteAttachments"), report);
  return report;
}

QString XJattachmentWellHandler::getAttachmentFolder(const QString& id) const {
  const int at = entryIndex(id);
  return at < 0 ? QString()
                : attachmentsStuff::getAttachmentFolderFromBundle(
                      held[static_cast<size_t>(at)].bundle);
}

QString XJattachmentWellHandler::getAttachmentFolderPath(const QString& id) const {
  const QString folder = getAttachmentFolder(id);
  // An unknown id must stay empty: adding the slash would turn it into "/", the root folder.
  return folder.isEmpty() ? folder : folder + QLatin1Char('/');
}

std::vector<XJattachmentWellHandler::item> XJattachmentWellHandler::itemsOf(const entry& e) const {
  std::vector<item> items;
  if (!e.catalog) return items;
  const QString folder = attachmentsStuff::getAttachmentFolderFromBundle(e.bundle);
  // The count is limited while still a double, because converting an out-of-range double to an
  // integer is undefined. "-5" gives 0 and "1e30" gives maxEntries; "nan" gives 0, since std::max
  // keeps its first argument when the comparison fails.
  const double claimed = e.catalog->value(QStringLiteral("count")).toDouble();
  // No more items than a catalog may have: the count is the peer's word.
  const int64_t count = static_cast<int64_t>(std::min<double>(
      std::max(0.0, claimed), static_cast<double>(attachmentsCatalog::maxEntries)));
  QSet<QString> seen;
  for (int64_t i = 0; i < count; ++i) {
    const QString t = QString::number(i);
    // The mere presence of the key marks a nested item, whatever its value. Skipped items leave
    // gaps, so the stored index is the catalog's own and not the position in the result;
    // refreshPicture needs it to find the icon.
    if (e.catalog->has(QStringLiteral("folderID") + t)) continue;
    const QString path = pathStuff::childPath(folder, e.catalog->getFileName(t));
    // childPath gives an empty path for a name that is not one plain component, such as "../x",
    // "a/b" or "..".
    if (path.isEmpty() || seen.contains(path)) continue;
    struct stat st {};
    // lstat looks at the item itself, so a link counts as present even when its target is missing.
    // Items already taken out drop from the list here.
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0) continue;
    seen.insert(path);
    items.push_back({i, path});
  }
  return items;
}

// ---- picture and visibility ---------------------------------------------------------------------

QImage XJattachmentWellHandler::nullFilePicture() {
  // Built once, on the first call, and shared by later calls.
  static const QImage picture = [] {
    QImage made(QStringLiteral(":/quillet5/nullFile.png"));
    if (!made.isNull()) return made.convertToFormat(QImage::Format_ARGB32);
    // Without the program's pictures (a test program): a plain page.
    made = QImage(16, 16, QImage::Format_ARGB32);
    made.fill(Qt::transparent);
    QPainter painter(&made);
    painter.setPen(Qt::black);
    painter.setBrush(Qt::white);
    // A one-pixel outline adds one to each side, so this covers 12 by 16 pixels and fills the full
    // height of the icon.
    painter.drawRect(2, 0, 11, 15);
    return made;
  }();
  return picture;
}

void XJattachmentWellHandler::setControlWidth(QWidget* control, int width) {
  if (!control) return;
  const QRect place(control->geometry().topLeft(), QSize(width, control->height()));
  if (auto* layout = anchorLayout::of(control))
    layout->setItemGeometry(control, place);
  else
    control->setGeometry(place);
}

void XJattachmentWellHandler::refreshPicture() {
  // Once close has let go of the picture control, this returns early and the last picture stays.
  if (!wellPic || !well) return;
  // The well is narrowed first, and the empty case below relies on it: there only the picture
  // control's width is still to be set.
  setControlWidth(well, 0);
  std::vector<QImage> icons;
  for (const entry& e : held) {
    for (const item& it : itemsOf(e)) {
      const QString t = QString::number(it.index);
      // Icons are found in two steps, so that items can share one: "icn_index2" holding "0" leads
      // to the picture stored under "icon0".
      const QString iconKey = QStringLiteral("icn_index") + t;
      icons.push_back(e.catalog->has(iconKey)
                          ? fileIconUtilities::decodeIcon(e.catalog->value(
                                QStringLiteral("icon") + e.catalog->value(iconKey)))
                          : nullFilePicture());
    }
  }
  const int n = static_cast<int>(icons.size());
  if (n == 0) {
    well->setImage(QImage());
    setControlWidth(wellPic, 0);
    return;
  }
  // Two icons give a well of 18 * 2 + 16 = 52 pixels, a picture 36 wide and a picture control of
  // 52 - 12 = 40.
  setControlWidth(well, iconCell * n + 16);
  QImage picture(iconCell * n, pictureHeight, QImage::Format_ARGB32_Premultiplied);
  picture.fill(Qt::transparent);
  QPainter painter(&picture);
  // Icon k starts at 18k + 1, so the second is drawn at x = 19; a 16-pixel icon keeps one free
  // pixel on either side.
  for (int k = 0; k < n; ++k) painter.drawImage(QPoint(iconCell * k + 1, 1), icons[size_t(k)]);
  // Painting must end before the image is handed over, as the well's copy shares the same pixels.
  painter.end();
  well->setImage(picture);
  // Reads the width set a few lines above, so this has to come after it.
  setControlWidth(wellPic, well->width() - 12);
}

void XJattachmentWellHandler::setVisible(bool shown) {
  setVisible_(shown);
  // The throbber is null after close; the well can still be hidden then.
  if (throbber) {
    if (shown)
      throbber->start();
    else
      throbber->stop();
  }
  if (wellPic) wellPic->setVisible(shown);
}

void XJattachmentWellHandler::setVisible_(bool shown) {
  if (!well) return;
  well->setVisible(shown);
  // The whole window, so that the last outline of the throbber goes too.
  if (QWidget* window = well->window()) window->update();
}

// Asks for the well's own hidden flag, not whether it is on screen: in a window not yet shown, a
// well set visible counts as visible.
bool XJattachmentWellHandler::isVisible() const { return well && !well->isHidden(); }

// The entries stay. Dropping the picture control is what makes refreshPicture and makeDrag return
// early from now on.
void XJattachmentWellHandler::close() {
  throbber.reset();
  wellPic = nullptr;
}

// ---- taking attachments out
// -----------------------------------------------------------------------

void XJattachmentWellHandler::detatchAll(bool deleteThem) {
  // Taken first: a save dialog runs the event loop, and the clean-up or an arrival may change
  // the entries meanwhile.
  QStringList paths;
  for (const entry& e : held)
    for (const item& it : itemsOf(e)) paths << it.path;
  QApplication::setOverrideCursor(Qt::ArrowCursor);
  for (const QString& path : paths) {
    if (deleteThem)
      fileUtilities::fileUtilsFullDelete(path);
    else
      doMove(path);
  }
  QApplication::restoreOverrideCursor();
}

void XJattachmentWellHandler::doMove(const QString& path) {
  struct stat st {};
  // The path was collected before the first dialog opened, and the item may have gone during an
  // earlier one; then no dialog is shown for it.
  if (::lstat(QFile::encodeName(path).constData(), &st) != 0) return;
  const QString name = QFileInfo(path).fileName();
  // The name is the peer's: proposed with its directional controls shown as marks, so it
  // cannot pass off one extension as another, and the copy saved under it cannot either.
  const QString proposed = slicedTextInserter::withControlsShown(name);
  const QString chosen = askSaveTarget ? askSaveTarget(proposed) : QString();
  if (chosen.isEmpty()) return;
  const QFileInfo target(chosen);
  // The name the user kept is the one proposed; a name typed is taken exactly.
  const QString destination = target.fileName() == proposed
                                  ? target.absolutePath() + QLatin1Char('/') + proposed
                                  : target.absoluteFilePath();
  // Saving an item onto itself leaves nothing to move.
  if (destination == path) return;
  if (!fileUtilities::fileUtilsMoveFileOrFolder(path, destination))
    logProblem(QStringLiteral("doMove"),
               QStringLiteral("could not move %1 to %2").arg(logger::peerText(name), destination));
}

bool XJattachmentWellHandler::movedFar(QPoint at) const {
  // Each axis is judged alone. With a distance of 10, a move by (9, 9) is still near, although the
  // diagonal is longer than 10, while (10, 0) is far.
  const int distance = QApplication::startDragDistance();
  return std::abs(at.x() - pressAt.x()) >= distance || std::abs(at.y() - pressAt.y()) >= distance;
}

void XJattachmentWellHandler::doAttachmentDrag(QPoint at) {
  // A second press while one is pending is ignored, so the start point and the timer stay those of
  // the first.
  if (pressed) return;
  pressed = true;
  pressAt = at;
  pressTimer.start();
}

void XJattachmentWellHandler::imageWellMoved(QPoint at) {
  if (pressed && movedFar(at)) decidedDrag();
}

void XJattachmentWellHandler::imageWellReleased(QPoint at) {
  // When the timer or a move has already made the press a drag, `pressed` is false and the release
  // ends nothing.
  if (!pressed) return;
  // Cleared, and the timer stopped, before clicked runs: its save dialogs run the event loop,
  // where the timer could otherwise start a drag.
  pressed = false;
  pressTimer.stop();
  // A release far away without a move between is no click: the drag it was is over.
  if (!movedFar(at)) clicked();
}

void XJattachmentWellHandler::clicked() {
  detatchAll(false);
  // Shows at once what is left; cancelled items keep their icons. The entries themselves go later,
  // when the clean-up finds their folders empty.
  refreshPicture();
  startCleanup();
}

void XJattachmentWellHandler::decidedDrag() {
  // Cleared before the drag starts, because the drag's own event loop may deliver further moves or
  // a release.
  pressed = false;
  pressTimer.stop();
  handleAttachmentDrag();
}

bool XJattachmentWellHandler::handleAttachmentDrag() {
  std::unique_ptr<QMimeData> data = makeDrag();
  // With nothing to drag no clean-up is started either, and one already running goes on.
  if (!data || !runDrag) return false;
  doingDrag = true;
  runDrag(std::move(data));
  doingDrag = false;
  // Started after an abandoned drag too; the folders are then still full and their entries stay.
  startCleanup();
  return true;
}

std::unique_ptr<QMimeData> XJattachmentWellHandler::makeDrag() const {
  if (!wellPic) return nullptr;
  QList<QUrl> urls;
  for (const entry& e : held) {
    // A link standing where the unpack folder should be is passed over, so nothing is offered from
    // its target.
    if (!isFolder(attachmentsStuff::getAttachmentFolderFromBundle(e.bundle))) continue;
    for (const item& it : itemsOf(e)) urls << QUrl::fromLocalFile(it.path);
  }
  if (urls.isEmpty()) return nullptr;
  auto data = std::make_unique<QMimeData>();
  data->setUrls(urls);
  return data;
}

bool XJattachmentWellHandler::deleteAfterDrag() {
  const size_t n = held.size();
  // The pass first collects and then retires, because doAttachmentCleanup erases from `held` and
  // would break the loop over it.
  std::vector<std::pair<QString, QString>> done;  // id and folder
  for (const entry& e : held) {
    const QString folder = attachmentsStuff::getAttachmentFolderFromBundle(e.bundle);
    // An entry whose folder is missing is neither retired nor dropped, so the pass returns false
    // for as long as it is held.
    if (!isFolder(folder)) continue;
    QByteArray only;
    const int count = countUpToTwo(folder, only);
    // A result of -1 (unreadable) or 2 matches neither branch and keeps the entry.
    if (count == 0) {
      done.emplace_back(e.id, folder);
    } else if (count == 1 && only == ".DS_Store") {
      // What a Mac leaves behind in a folder it looked at does not keep the entry.
      const QByteArray leftover = QFile::encodeName(folder) + "/.DS_Store";
      struct stat st {};
      if (::lstat(leftover.constData(), &st) == 0 && !S_ISDIR(st.st_mode) &&
          ::unlink(leftover.constData()) == 0)
        done.emplace_back(e.id, folder);
    }
  }
  size_t retired = 0;
  // Entries are found again by id, since each erasure shifts the positions behind it.
  for (const auto& [id, folder] : done)
    if (doAttachmentCleanup(id, folder)) ++retired;
  if (retired > 0) refreshPicture();
  if (held.empty()) setVisible(false);
  // With four entries and two emptied folders this is 2 == 4, false; with no entries it is 0 == 0,
  // true.
  return retired == n;
}

bool XJattachmentWellHandler::doAttachmentCleanup(const QString& id, const QString& folder) {
  const int at = entryIndex(id);
  if (at < 0) return false;
  // rmdir, never a tree removal: an item that came back since the pass looked stays.
  if (::rmdir(QFile::encodeName(folder).constData()) != 0 &&
      (errno == ENOTEMPTY || errno == EEXIST))
    return false;
  // Reached when the folder was removed, and also when rmdir failed for a reason other than
  // remaining content, such as a folder already gone.
  const QString error =
      bundleRemoval::deleteBundle(held[static_cast<size_t>(at)].bundle, attachmentsFolder);
  // A failed deletion is logged and the entry is forgotten all the same, unlike in
  // deleteAttachments, which keeps it.
  if (!error.isEmpty()) logProblem(QStringLiteral("doAttachmentCleanup"), error);
  held.erase(held.begin() + at);
  return true;
}

void XJattachmentWellHandler::startCleanup() {
  // A new timer starts with its full life, so each click or drag gives the folders fresh time to
  // empty.
  dragCleanup = std::make_unique<attachmentCleanupTimer>(this, clock);
}

}  // namespace quillet
