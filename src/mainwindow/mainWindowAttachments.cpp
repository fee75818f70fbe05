/*
 * Brings files into the message's attachments from a dialog, a list or a drop, and runs the
 * button's menu for them. Every file goes through the single-file attachmentsAdd, which makes the
 * attacher on first need and updates the number on the button; its callers then have the host
 * update the composition buttons, once for a whole batch. Drops reach doDropObjectEvent through an
 * event filter on the window and on the field given to watchDrops. The menu is built anew at each
 * press, and a choice is read by its position in that menu.
 */
#include "mainwindow/mainWindowAttachments.h"

#include <QApplication>
#include <QDropEvent>
#include <QFileDialog>
#include <QMimeData>
#include <QRegularExpression>
#include <QSet>
#include <QUrl>
#include <QWidget>

#include "core/betaStuff.h"
#include "mainwindow/XJattachmentWellHandler.h"
#include "mainwindow/mainWindowAttachmentsHost.h"
#include "messages/XJattacher.h"
#include "widgets/HCMenu.h"
#include "widgets/bevelPopUp.h"

namespace quillet {

namespace {

// The local files a drag carries, in order; any other URL is not a file here.
QStringList localFiles(const QMimeData* data) {
  QStringList files;
  if (!data->hasUrls()) return files;
  for (const QUrl& url : data->urls())
    if (url.isLocalFile() && !url.toLocalFile().isEmpty()) files << url.toLocalFile();
  return files;
}

// The text a drag carries as text of its own: file managers add the files' URLs or paths as
// plain text beside the URLs, which only names the files and is no text to insert. A web link
// dragged in is text.
QString ownText(const QMimeData* data) {
  if (!data->hasText()) return {};
  const QString text = data->text();
  QSet<QString> fileNames;
  for (const QUrl& url : data->urls()) {
    if (!url.isLocalFile()) continue;
    fileNames << url.toString() << url.toString(QUrl::FullyEncoded) << url.toLocalFile();
  }
  if (fileNames.isEmpty()) return text;
  static const QRegularExpression lineEnds(QStringLiteral("\r\n|\r|\n"));
  // One line that names none of the dragged files makes the whole text count as the drag's own,
  // the lines with file names included.
  for (const QString& line : text.split(lineEnds, Qt::SkipEmptyParts))
    if (!fileNames.contains(line.trimmed())) return text;
  return {};
}

}  // namespace

mainWindowAttachments::mainWindowAttachments(QWidget* window, bevelPopUp* button,
                                             XJattachmentWellHandler& well,
                                             std::shared_ptr<XJattacher>& attacher,
                                             mainWindowAttachmentsHost* host)
    : attachments(attacher), attach_well(well), window(window), button(button), host(host) {
  // This and optionHeld are replaceable functions. An empty askOpenFile acts like a cancelled
  // dialog, an empty optionHeld like a key that is not held.
  askOpenFile = [this] {
    return QFileDialog::getOpenFileName(this->window, QStringLiteral("Add Attachment"));
  };
  optionHeld = [] { return bool(QGuiApplication::queryKeyboardModifiers() & Qt::AltModifier); };
  if (button) {
    const QPixmap clip(QStringLiteral(":/quillet5/clip.png"));
    if (!clip.isNull()) button->setIcon(clip);
    // Direct: the menu must be filled before the button opens it.
    connect(button, &bevelPopUp::MouseDown, this,
            betaStuff::guardedSlot([this] { attachments_bvb_MouseDown(); }));
    connect(button, &bevelPopUp::Change, this,
            betaStuff::guardedSlot([this](HCMenu* chosen) { attachments_bvb_Change(chosen); }));
  }
  if (window) {
    window->setAcceptDrops(true);
    window->installEventFilter(this);
  }
}

mainWindowAttachments::~mainWindowAttachments() {
  // An attacher handed to a send may outlive the window; it must not reach the button's menu.
  if (attachments) attachments->myButton = nullptr;
}

// The attacher is made with the first file and dropped by a clear, so a null one simply means no
// attachments.
int32_t mainWindowAttachments::count() const { return attachments ? attachments->getCount() : 0; }

void mainWindowAttachments::showCount() {
  if (button) button->setSmallNum(count());
}

// Returns whether the attacher took the file; the number is refreshed either way. The composition
// buttons are left to the caller, so that adding many files updates them once.
bool mainWindowAttachments::attachmentsAdd(const QString& file) {
  if (!attachments) {
    attachments = std::make_shared<XJattacher>(nullptr, static_cast<attacherMenu*>(this));
    attachments->transferProgress = host ? host->transferProgress() : nullptr;
  }
  const bool added = attachments->add(file);
  showCount();
  return added;
}

void mainWindowAttachments::attachmentsAdd(const QStringList& files) {
  for (const QString& file : files) attachmentsAdd(file);
  if (host) host->enableOutBoxButtons();
}

void mainWindowAttachments::attachmentsClear() {
  // Someone else may still share this attacher, so it is cut off from the menu before this
  // reference is let go.
  if (attachments) attachments->myButton = nullptr;
  attachments.reset();
  showCount();
  if (host) host->enableOutBoxButtons();
}

void mainWindowAttachments::cmdGetAddAttachment() {
  if (host) host->resetIdle();
  const QString file = askOpenFile ? askOpenFile() : QString();
  if (file.isEmpty()) return;
  attachmentsAdd(file);
  if (host) host->enableOutBoxButtons();
}

void mainWindowAttachments::cmdDeleteAttachments() {
  if (host) host->resetIdle();
  attach_well.deleteAttachments();
}

bool mainWindowAttachments::acceptsDrop(const QMimeData* data) const {
  // A drag that began in the attachment well is refused, or dropping an attachment back on the
  // window would add it a second time.
  if (!data || attach_well.doingDrag || data->hasFormat(QLatin1String(ownDragFormat))) return false;
  return !localFiles(data).isEmpty() || !ownText(data).isEmpty();
}

// `point` is in the window's coordinates, like the transcript's rectangle it is compared with.
// Files are attached wherever they fall, while text goes into the composition field unless it
// falls on the transcript. The test for the well's own drag is repeated because the drop handler
// doesn't ask acceptsDrop first.
void mainWindowAttachments::doDropObjectEvent(const QMimeData* data, QPoint point) {
  betaStuff::guarded([&] {
    if (!data || attach_well.doingDrag || data->hasFormat(QLatin1String(ownDragFormat))) return;
    for (const QString& file : localFiles(data)) attachmentsAdd(file);
    const QString text = ownText(data);
    if (!text.isEmpty() && host) {
      // The transcript's edge counts as inside it.
      const QRect t = host->transcriptRect();
      // For a transcript at left 10 and width 100, x = 110 is still inside and 111 is outside.
      // QRect::right() would give 109, so the sum is used instead.
      const bool outside = point.y() < t.top() || point.x() < t.left() ||
                           point.y() > t.top() + t.height() || point.x() > t.left() + t.width();
      if (outside) host->insertIntoOutBox(text);
    }
    if (host) host->enableOutBoxButtons();
  });
}

// A child that takes drops gets the drag events itself and the window's filter never sees them, so
// the field needs the filter too. Only the field passed last is recognised by eventFilter.
void mainWindowAttachments::watchDrops(QWidget* field) {
  if (!field) return;
  outBoxDrops = field;
  field->setAcceptDrops(true);
  field->installEventFilter(this);
}

bool mainWindowAttachments::eventFilter(QObject* watched, QEvent* event) {
  return betaStuff::guarded(betaStuff::failWith(false), [&]() -> bool {
    const bool onWindow = watched == window.data();
    if (!onWindow && watched != outBoxDrops.data()) return QObject::eventFilter(watched, event);
    switch (event->type()) {
      case QEvent::DragEnter:
      case QEvent::DragMove: {
        // QDragEnterEvent derives from QDragMoveEvent, so one cast serves both events.
        auto* drag = static_cast<QDragMoveEvent*>(event);
        if (acceptsDrop(drag->mimeData())) {
          // Asks for a copy, so that a source offering to move its data doesn't delete the
          // original after the drop.
          drag->setDropAction(Qt::CopyAction);
          drag->accept();
        } else {
          drag->ignore();
        }
        // True stops the event here, for refused drags too. If the field's own handling also ran,
        // dropped text could be inserted twice.
        return true;
      }
      case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        if (onWindow && host) host->resetIdle();
        auto* widget = static_cast<QWidget*>(watched);
        // The position is relative to the widget that got the drop. For the field it has to be
        // mapped to the window, or it would be compared with the transcript in the wrong
        // coordinates.
        const QPoint at = widget->mapTo(window.data(), drop->position().toPoint());
        doDropObjectEvent(drop->mimeData(), at);
        drop->setDropAction(Qt::CopyAction);
        drop->accept();
        return true;
      }
      default:
        return QObject::eventFilter(watched, event);
    }
  });
}

void mainWindowAttachments::attachments_bvb_MouseDown() {
  if (!button) return;
  // A new menu object each time: attachments_bvb_Change compares pointers and so ignores a choice
  // from an earlier menu.
  button->Menu = std::make_shared<HCMenu>();
  auto add = std::make_shared<ConItem>(QStringLiteral("Add Attachment\u2026"));
  add->commandKey = QStringLiteral("N");
  button->Menu->Items.push_back(add);
  auto clear = std::make_shared<ConItem>(QStringLiteral("Clear Attachments"));
  clear->Enabled = count() > 0;
  // The two commands must stay first and in this order, as the choice is read as 0 or 1. The
  // attacher's file lines follow from position 2.
  button->Menu->Items.push_back(clear);
  if (attachments) {
    // Set before buildMenu, since the attacher's lines arrive through this object's
    // appendMenuItem. The Option state is read now, at the press, and shapes this one menu.
    attachments->myButton = this;
    attachments->buildMenu(optionHeld && optionHeld());
  }
}

void mainWindowAttachments::appendMenuItem(const QString& text, bool enabled) {
  // Lines can only be added once a press has made a menu; before that they are dropped.
  if (!button || !button->Menu) return;
  auto item = std::make_shared<ConItem>(text);
  item->Enabled = enabled;
  button->Menu->Items.push_back(item);
}

void mainWindowAttachments::attachments_bvb_Change(HCMenu* chosen) {
  // Only the two commands act; the listed files only inform.
  if (!chosen || !button || chosen != button->Menu.get()) return;
  if (chosen->SelectedItem == 0)
    cmdGetAddAttachment();
  else if (chosen->SelectedItem == 1)
    attachmentsClear();
}

}  // namespace quillet
