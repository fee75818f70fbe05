#pragma once
// The main window's three large components, each made by its own small factory: the transcript,
// the recipient list and the attachment well of received files. The window uses them only
// through these interfaces, so a component can change how it is built without the window
// noticing. Each component's controls are children of the window (Qt owns them); the component
// object itself is owned by the window. Event-loop thread only.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>

#include "core/list.h"
#include "core/textSource.h"

class QWidget;

namespace quillet {

class TextAttributes;
class WindowMain;
class XJattachmentWellHandler;
class bevelPopUp;
class typeAhead;
class XJmessage;
class attachmentsCatalog;
class funniesLine;
class mainWindowAttachments;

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
  // A received conversation: the message's sender and first text, then `later` a piece at a
  // time.
  virtual void addConversationToTranscript(std::shared_ptr<XJmessage> message,
                                           std::unique_ptr<textSource> later) = 0;
  // What the transcript keeps of `sender`'s text that no archive holds, in UTF-8 bytes.
  virtual qint64 unarchivedTextOf(const QString& sender) const = 0;
  // Stores the transcript in the archive (`atQuit`: an empty transcript is left alone;
  // `askNote` false: a new archive gets no note and no question), a piece at a time; then
  // `done` (may be empty) with why it could not be stored, or the empty text.
  virtual void archiveTranscriptThen(bool atQuit, bool askNote,
                                     std::function<void(const QString&)> done) = 0;
  // The archive run to its end before this returns, for a caller that goes on at once.
  virtual void archiveNow(bool atQuit, bool askNote) = 0;
  // A transcript an earlier run kept in `file` (from `from`) put in the archive: as an update of
  // `archived`, the message that run had archived it as, while that is stored; else as a message
  // of its own.
  virtual void archiveKeptTranscript(const QString& file, const QString& from,
                                     const QString& archived,
                                     std::function<void(const QString&)> done) = 0;
  // All of the transcript's text to its file of text out of view, kept for the next start with
  // the name of its peer beside it ("<file> from") and, when the file holds all of it, the id of
  // the transcript's archive ("<file> archive"); false when the text or the name could not be
  // written.
  virtual bool keepForNextStart() = 0;
  // After a bug: the archive a quit makes, unless the bug cut work on the transcript short.
  virtual void cmdTranscriptArchiveAfterBug() = 0;
  // Nobody is there to answer any more: no archive asks, and a note open now is taken as typed.
  virtual void stopAsking() = 0;
  // The File menu's Print and Save As of the transcript.
  virtual void cmdTranscriptPrint() = 0;
  virtual void cmdTranscriptSaveAs() = 0;
  // The Tools menu's switches of time-stamps and recipients in new headers.
  virtual void ToolsTimestamps_Action() = 0;
  virtual void ToolsRecipients_Action() = 0;
  // The whole text, plain.
  virtual QString plainText() = 0;
  virtual void setShowTimestamps(bool on) = 0;
  virtual void setShowRecipients(bool on) = 0;
  virtual void setTextStyle(const TextAttributes& style) = 0;
  virtual void replaceTranscriptStyle(const TextAttributes& oldStyle,
                                      const TextAttributes& newStyle) = 0;
};

// The recipient list `dests_lb`: the known users; the selected rows are the recipients. With it
// come the strip that shows a name being typed and the groups pop-up.
class mainRecipientList {
 public:
  virtual ~mainRecipientList() = default;
  // The controls placed as `dests_lb`, `destGuessField` and `groups_bvb`.
  virtual QWidget* control() = 0;
  virtual typeAhead* guessStrip() = 0;
  virtual bevelPopUp* groupsButton() = 0;
  // Forgets a name being typed and clears the strip.
  virtual void forgetTyping() = 0;
  // Shift-Control and a digit: 0 selects everybody but the user, 1 to 9 adds the n-th group.
  // False, and nothing changes, when there is no n-th group.
  virtual bool selectGroupByKey(int32_t n) = 0;
  // The names of the selected rows, in row order.
  virtual QStringList selectedNames() = 0;
  // Whether any row is selected: asked at every change of the selection or the text, without
  // reading the names.
  virtual bool anySelected() = 0;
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
  // The well's handler, which the window's attachments ask about drags and deletions.
  virtual XJattachmentWellHandler& handler() = 0;
};

// The factories; each control is made a child of `window`. The line of sayings is made over
// the window's `funnies_stxt` once every control has its place.
std::unique_ptr<funniesLine> makeFunniesLine(WindowMain& window);
std::unique_ptr<mainTranscript> makeTranscript(WindowMain& window);
std::unique_ptr<mainRecipientList> makeRecipientList(WindowMain& window);
std::unique_ptr<mainAttachmentWell> makeAttachmentWell(WindowMain& window);
// The attachments of the message being composed, their pop-up button, the drops on the window
// and the composition field, and "Delete Attachments"; made once the window's controls, its well
// and its transfer progress exist.
std::unique_ptr<mainWindowAttachments> makeAttachments(WindowMain& window);

}  // namespace quillet
