#pragma once
// The attachments of the main window: the files and folders attached to the message being
// composed (one attacher per message, counted on the attachments pop-up button and listed in its
// menu), the ways they are attached (the "Add Attachment…" dialog, drops on the window or the
// composition field, files handed over from outside), and the attachment well of received
// attachments with its "Delete Attachments" command.
//
// Drops take local files only; any other URL is not a file here. A drop is ignored while the well
// drags its own files out, and so is one carrying the program's own drag data. Text dropped
// outside the transcript goes into the composition field; the text a file drag carries to name
// its files is not text of its own.
//
// An attacher is never emptied in place: one handed to a send stays whole with the send, and the
// window starts a new one. Event-loop thread only.
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

#include "messages/attacherMenu.h"

class QMimeData;
class QWidget;

namespace quillet {

class HCMenu;
class XJattacher;
class XJattachmentWellHandler;
class bevelPopUp;
class mainWindowAttachmentsHost;

class mainWindowAttachments : public QObject, private attacherMenu {
 public:
  // The program's own drag data: a drop carrying it is not meant for the composition.
  static constexpr const char* ownDragFormat = "application/x-quillet-vqex";

  // `window` holds the controls; `button` is the attachments pop-up (may be null); `well` is the
  // well of received attachments; `attacher` is the window's slot for the attacher of the
  // message being composed, which this fills and empties (the window's send reads it). None is
  // owned; all outlive this. Watches drops on the window.
  mainWindowAttachments(QWidget* window, bevelPopUp* button, XJattachmentWellHandler& well,
                        std::shared_ptr<XJattacher>& attacher, mainWindowAttachmentsHost* host);
  ~mainWindowAttachments() override;

  // The attacher of the message being composed; null until the first file is attached.
  std::shared_ptr<XJattacher>& attachments;
  // The well of received attachments.
  XJattachmentWellHandler& attach_well;

  // The number of attached items, 0 without an attacher.
  int32_t count() const;
  // Attaches a file or folder (an absolute path); false when it cannot be attached. The caller
  // re-evaluates the buttons.
  bool attachmentsAdd(const QString& file);
  // Attaches each in order, then re-evaluates the buttons.
  void attachmentsAdd(const QStringList& files);
  // Lets go of the attacher (a send may still hold it) and re-evaluates the buttons.
  void attachmentsClear();
  // "Add Attachment…": asks for a file and attaches it.
  void cmdGetAddAttachment();
  // "Delete Attachments": deletes the received attachments the well holds.
  void cmdDeleteAttachments();

  // Whether a drag carrying `data` may be dropped here now.
  bool acceptsDrop(const QMimeData* data) const;
  // A drop at `point`, in the window's coordinates.
  void doDropObjectEvent(const QMimeData* data, QPoint point);
  // Takes over the drops on `field` (the composition field; its viewport for a scroll area).
  void watchDrops(QWidget* field);

  // The pop-up button: fills its menu when pressed, acts on the choice.
  void attachments_bvb_MouseDown();
  void attachments_bvb_Change(HCMenu* chosen);

  // Asks for a file to attach; the chosen path, empty for cancel. The open dialog; tests
  // replace it.
  std::function<QString()> askOpenFile;
  // Whether the Option (Alt) key is held. The keyboard; tests replace it.
  std::function<bool()> optionHeld;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // attacherMenu: the attacher lists its items in the button's menu.
  void appendMenuItem(const QString& text, bool enabled) override;
  void showCount();

  QPointer<QWidget> window;
  QPointer<bevelPopUp> button;
  QPointer<QWidget> outBoxDrops;
  mainWindowAttachmentsHost* host;
};

}  // namespace quillet
