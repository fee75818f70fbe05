#pragma once
// The main window's three large components, each made by its own small factory: the transcript,
// the recipient list and the attachment well of received files. The window uses them only
// through these interfaces, so a component can change how it is built without the window
// noticing. Each component's controls are children of the window (Qt owns them); the component
// object itself is owned by the window. Event-loop thread only.
#include <QString>
#include <QStringList>
#include <memory>

#include "core/list.h"

class QWidget;

namespace quillet {

class TextAttributes;
class WindowMain;
class XJmessage;
class attachmentsCatalog;

// The transcript `inBox`: read-only, appended to by sends and arrivals.
class mainTranscript {
 public:
  virtual ~mainTranscript() = default;
  // The control placed as `inBox`.
  virtual QWidget* control() = 0;
  // A header naming `from` (none when empty), the text, the note in square brackets when it is
  // not empty; `date` 0 means now. Peer text shows as plain text.
  virtual void addMessageTextToTranscript(const QString& from, const QString& text,
                                          const QString& note, const list& recipients,
                                          double date) = 0;
  // An arrived message: its sender, text and date.
  virtual void addMessageToTranscript(std::shared_ptr<XJmessage> message) = 0;
  // The sender of the last entry.
  virtual void setLastFrom(const QString& name) = 0;
  // Stores the transcript in the archive (`atQuit`: an empty transcript is left alone).
  virtual void cmdTranscriptArchive(bool atQuit) = 0;
  // Prints the transcript (the File menu's Print).
  virtual void cmdTranscriptPrint() {}
  // The whole text, plain.
  virtual QString plainText() = 0;
  virtual void setShowTimestamps(bool on) = 0;
  virtual void setShowRecipients(bool on) = 0;
  virtual void setTextStyle(const TextAttributes& style) = 0;
  virtual void replaceTranscriptStyle(const TextAttributes& oldStyle,
                                      const TextAttributes& newStyle) = 0;
};

// The recipient list `dests_lb`: the known users; the selected rows are the recipients.
class mainRecipientList {
 public:
  virtual ~mainRecipientList() = default;
  // The control placed as `dests_lb`.
  virtual QWidget* control() = 0;
  // The names of the selected rows, in row order.
  virtual QStringList selectedNames() = 0;
  // Deselects every row.
  virtual void clearAllSelections() = 0;
  // Deselects the first row named `name`; true when there was one.
  virtual bool deselect(const QString& name) = 0;
  // Selects one user; selects exactly the users named in the ";"-joined text; selects everyone.
  virtual void selectDest(const QString& name) = 0;
  virtual void selectDestsFromString(const QString& names) = 0;
  virtual void selectAllDests() = 0;
  virtual void setTextStyle(const TextAttributes& style) = 0;
  virtual void setSortByLastName(bool on) = 0;
  virtual void setSelectAllRecipients(bool on) = 0;
};

// The attachment well of received files (`attach_well_mac` with its picture `attach_well_pic`).
class mainAttachmentWell {
 public:
  virtual ~mainAttachmentWell() = default;
  // The well and its picture, placed as `attach_well_mac` and `attach_well_pic`; the picture
  // may be null.
  virtual QWidget* control() = 0;
  virtual QWidget* picture() = 0;
  // Keeps an unpacked bundle under `id` and shows it.
  virtual void addAttachments(const QString& id, const QString& bundle,
                              std::shared_ptr<attachmentsCatalog> catalog) = 0;
  // Whether received attachments are waiting (the well shows).
  virtual bool isVisible() = 0;
  virtual void setVisible(bool visible) = 0;
  // The window closes for good: timers and pictures are let go.
  virtual void close() = 0;
  // Deletes the received attachments that wait in the well (the Tools menu's command).
  virtual void cmdDeleteAttachments() {}
};

// The factories; each control is made a child of `window`.
std::unique_ptr<mainTranscript> makeTranscript(WindowMain& window);
std::unique_ptr<mainRecipientList> makeRecipientList(WindowMain& window);
std::unique_ptr<mainAttachmentWell> makeAttachmentWell(WindowMain& window);

}  // namespace quillet
