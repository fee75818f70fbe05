#pragma once
// The windows that the message road shows arrivals in, as the road uses them. The real main
// window, incoming-alert window and active-reply window implement these; until they exist the
// program uses the plain stand-ins of messageRoadStandIns.h, and tests use fakes.
//
// Peer text handed to these operations is shown as plain text, never as markup.
// Event-loop thread only.
#include <QString>
#include <memory>

#include "core/list.h"

namespace quillet {

class XJmessage;
class attachmentsCatalog;

// The main window: its transcript, its recipient list and its attachment well.
class arrivalMainWindow {
 public:
  virtual ~arrivalMainWindow() = default;

  // Appends the message (sender, text, date) to the transcript.
  virtual void addMessageToTranscript(std::shared_ptr<XJmessage> message) = 0;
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
};

// An incoming-alert window: the messages of one sender until the user closes it. The window
// owns itself; its close event tells the road (messageRoad::alertClosed).
class arrivalAlertWindow {
 public:
  virtual ~arrivalAlertWindow() = default;

  // The sender ("orig") of the message it was made for.
  virtual QString from() = 0;
  // The message it was made for.
  virtual std::shared_ptr<XJmessage> msg() = 0;
  virtual void addToConversation(const QString& text) = 0;
  // The title from a date given as total seconds in text.
  virtual void setTitle(const QString& date) = 0;
  // The identifiers of the messages it shows, first one first.
  virtual list& ids() = 0;
  // Closes the window as its close box would.
  virtual void closeWindow() = 0;
};

// The window that shows that an automatic reply is active; the user may edit the reply text
// while it is open. It owns itself; its close event calls the road's setAutoReplyActive("").
class autoReplyWindow {
 public:
  virtual ~autoReplyWindow() = default;

  // Shows the reply of that name: the title names it, the field holds its stored text.
  virtual void setup(const QString& name) = 0;
  virtual void showWindow() = 0;
  // The reply text as the field holds it now.
  virtual QString replyText() = 0;
};

}  // namespace quillet
