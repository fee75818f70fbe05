#pragma once
// The attachment well of the main window: the received attachments waiting to be taken out,
// one entry per unpacked bundle, shown as one icon per attached top-level file or folder.
//
// A press on the well is a click or a drag, told apart by the platform's drag distance and a
// half-second timer, from the well's press, move and release events (never by waiting in a
// loop). A click offers one save dialog per attachment and moves it where the user says; a drag
// carries the attachments out as file URLs. Afterwards a clean-up watches the unpack folders for
// a minute and retires each entry whose folder was emptied.
//
// Every name in a catalog comes from a peer. It meets a path only as one checked component
// (core/pathStuff.h), and only the items at the top of an unpack folder are ever shown, dragged,
// moved or deleted: items that lie inside an attached folder (those with "folderID") travel with
// their folder and get nothing of their own. An item reached under two catalog names is taken
// once. An emptied folder is removed with rmdir, so whatever appeared in it meanwhile stays, and
// every bundle is deleted through bundleRemoval, which never leaves the attachments folder.
//
// Event-loop thread only.
#include <QImage>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <functional>
#include <memory>
#include <vector>

#include "core/tickClock.h"
#include "mainwindow/XJattachmentWellPicture.h"
#include "mainwindow/imageWell.h"
#include "mainwindow/imageWellClient.h"

class QMimeData;

namespace quillet {

class AttachmentThrobber;
class XJmessage;
class attachmentCleanupTimer;
class attachmentsCatalog;
class tickClock;

class XJattachmentWellHandler : public imageWellClient {
 public:
  // One unpacked bundle in the well.
  struct entry {
    QString id;  // an identity only; nothing parses it
    QString bundle;
    std::shared_ptr<attachmentsCatalog> catalog;
  };
  // One top-level attachment of an entry: its catalog index and where it lies.
  struct item {
    int64_t index;
    QString path;
  };

  static constexpr int iconCell = 18;  // pixels per icon in the picture
  static constexpr int pictureHeight = 17;
  static constexpr int64_t clickTicks = 30;  // a press held this long is a drag

  // `control` and `picture` are the window's well and the see-through control over it (not
  // owned; the window keeps them). Bundles lie directly in `attachmentsFolder`. The well starts
  // empty and hidden, its throbber stopped.
  XJattachmentWellHandler(imageWell* control, XJattachmentWellPicture* picture,
                          QString attachmentsFolder,
                          const tickClock& clock = tickClock::monotonic());
  ~XJattachmentWellHandler() override;
  XJattachmentWellHandler(const XJattachmentWellHandler&) = delete;
  XJattachmentWellHandler& operator=(const XJattachmentWellHandler&) = delete;

  // --- entries ---------------------------------------------------------------------------------
  // Keeps the bundle and what the well shows of its catalog (attachmentsCatalog::topLevelItems)
  // under `id` (replacing an entry of that id) and redraws; `catalog` itself is not kept.
  void addAttachments(const QString& id, const QString& bundle,
                      std::shared_ptr<attachmentsCatalog> catalog);
  // The same from a message's "id", "encs" and "encsCat"; nothing without both.
  void addAttachments(XJmessage& message);
  // Forgets every entry; deletes no file and leaves the picture and the visibility.
  void clearAttachments();
  // "Delete Attachments": deletes the bundle and the unpack folder of every entry and forgets
  // it. A bundle that is still being unpacked stays, with its entry; nothing else in the
  // attachments folder (bundles being received or sent) is touched. Hides the well when it is
  // left empty. The problems met, for the log; empty when there were none.
  QString deleteAttachments();
  const std::vector<entry>& entries() const { return held; }

  // The top-level attachments of an entry that exist, in catalog order, each path once.
  std::vector<item> itemsOf(const entry& e) const;
  // The unpack folder of an entry, and its path ending in "/"; empty for an unknown id.
  QString getAttachmentFolder(const QString& id) const;
  QString getAttachmentFolderPath(const QString& id) const;

  // --- picture and visibility --------------------------------------------------------------------
  // Rebuilds the picture from what is on disk now, and the widths of the well and its picture
  // control. Nothing once closed.
  void refreshPicture();
  // Shows or hides the well with its picture control, and starts or stops the throbber.
  void setVisible(bool shown);
  void setVisible_(bool shown);
  bool isVisible() const;
  // Lets go of the throbber and the picture control; the window is closing.
  void close();

  // --- taking attachments out --------------------------------------------------------------------
  // Moves every attachment where the user says, one save dialog each (deleteThem false), or
  // deletes them (true).
  void detatchAll(bool deleteThem);
  // The press on the well: starts telling a click from a drag.
  void doAttachmentDrag(QPoint at);
  // Runs a drag of every attachment; false when there was nothing to drag.
  bool handleAttachmentDrag();
  // The data a drag out carries: the attachments' file URLs, nothing else; null for none.
  std::unique_ptr<QMimeData> makeDrag() const;
  // One clean-up pass; true when every entry held at its start was retired (also for none).
  bool deleteAfterDrag();
  // Retires an entry whose unpack folder is empty: removes the folder (rmdir), deletes the
  // bundle and forgets the entry. False, keeping the entry, when the folder is not empty.
  bool doAttachmentCleanup(const QString& id, const QString& folder);
  // Replaces the running clean-up with a new one.
  void startCleanup();

  bool pressing() const { return pressed; }

  // imageWellClient
  void imageWellPressed(QPoint at) override { doAttachmentDrag(at); }
  void imageWellMoved(QPoint at) override;
  void imageWellReleased(QPoint at) override;

  // Sets a control's width, keeping its place and height (through the window's anchored layout
  // when it has one, so that the width stays).
  static void setControlWidth(QWidget* control, int width);
  // The icon of an item whose catalog gives none.
  static QImage nullFilePicture();

  std::unique_ptr<AttachmentThrobber> throbber;
  std::unique_ptr<attachmentCleanupTimer> dragCleanup;
  QPointer<XJattachmentWellPicture> wellPic;
  QPointer<imageWell> well;
  QString attachmentsFolder;
  bool doingDrag = false;

  // Asks where to put an attachment (its name proposed); the chosen path, empty for cancel.
  // The save dialog; tests replace it.
  std::function<QString(const QString& name)> askSaveTarget;
  // Runs a drag with the data and returns when it is dropped or abandoned. QDrag; tests
  // replace it.
  std::function<void(std::unique_ptr<QMimeData> data)> runDrag;
  // Whether a bundle is still being unpacked. XJdetacherThread; tests replace it.
  std::function<bool(const QString& bundle)> bundleBusy;

 private:
  void clicked();
  void decidedDrag();
  void doMove(const QString& path);
  bool movedFar(QPoint at) const;
  int entryIndex(const QString& id) const;

  std::vector<entry> held;
  const tickClock& clock;
  QTimer pressTimer;
  QPoint pressAt;
  bool pressed = false;
};

}  // namespace quillet
