#pragma once
// The main window as the message road uses it: its transcript, its recipient list and its
// attachment well. The main window (WindowMain) implements it; tests use a fake. Peer text handed
// to it is shown as plain text. Event-loop thread only.
#include <QString>
#include <memory>

#include "core/list.h"
#include "core/textSource.h"

namespace quillet {

class XJmessage;
class attachmentsCatalog;

class arrivalMainWindow {
 public:
  virtual ~arrivalMainWindow() = default;

  // Appends the message (sender, text, date) to the transcript.
  virtual void addMessageToTranscript(std::shared_ptr<XJmessage> message) = 0;
  // The same for a conversation: the message, then `later` after its "text" (an alert window's
  // later texts), read a piece at a time as it goes in, never made whole in memory.
  virtual void addConversationToTranscript(std::shared_ptr<XJmessage> message,
                                           std::unique_ptr<textSource> later) = 0;
  // The bytes (as UTF-8) of the entries headed by `sender` that the transcript keeps and no
  // archive holds yet: what archiving or clearing the transcript frees.
  virtual qint64 unarchivedTextOf(const QString& sender) const = 0;
  // Appends a line of our own: a non-empty `from` heads it; a non-empty `note` follows the text
  // in square brackets; `date` 0 means now.
  virtual void addMessageTextToTranscript(const QString& from, const QString& text,
                                          const QString& note, const list& recipients,
                                          double date) = 0;
  // True when the message's sender is not among the recipients selected now.
  virtual bool isNewMessage(std::shared_ptr<XJmessage> message) = 0;
  // Closes the exchange with the sender: its text with the note "Hang Up", the sender
  // deselected, the transcript archived when the user asked for that.
  virtual void doHangup(std::shared_ptr<XJmessage> message) = 0;
  // Selects exactly the recipients named in the ";"-separated text.
  virtual void selectDestsFromString(const QString& names) = 0;
  // The recipient list: deselect everybody; select one user (un-hiding the row first).
  virtual void clearAllSelections() = 0;
  virtual void selectDest(const QString& name) = 0;
  // The attachment well: keeps an unpacked bundle under `id`; shows or hides the well.
  virtual void addAttachments(const QString& id, const QString& bundle,
                              std::shared_ptr<attachmentsCatalog> catalog) = 0;
  virtual void setAttachmentWellVisible(bool visible) = 0;
  // Takes every attachment out of the well (`deleteThem` false: moved where the user says), as
  // the user asked by answering with a click on an alert's paper clip.
  virtual void detatchAll(bool deleteThem) = 0;
};

}  // namespace quillet
