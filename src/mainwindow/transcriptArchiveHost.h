#pragma once
// What archiving the transcript needs of the rest of the program: the message store (which the
// archive's text is written into a piece at a time) and the envelope store, the application's
// record of folder changes, the local peer's name for new messages, and the dialog that asks for
// the archive's note. windowArchiveHost answers it for the program; tests use a fake.
// Event-loop thread only.
#include <QString>
#include <memory>

#include "messages/XJmessage.h"

namespace quillet {

class XJenvelope;
class fHash;

class transcriptArchiveHost {
 public:
  virtual ~transcriptArchiveHost() = default;

  // The message store; null when there is none (a window without a network), and then nothing
  // can be archived.
  virtual fHash* messageStore() = 0;
  // The stored envelope of `id`; null when there is none.
  virtual std::shared_ptr<XJenvelope> getEnvelope(const QString& id) = 0;
  // Stores the envelope: the empty text on success, else why it could not be.
  virtual QString storeEnvelope(const QString& id, std::shared_ptr<XJenvelope> envelope) = 0;
  // The stored message of `id` without a "text" too long to read whole (an archived transcript's):
  // what it costs does not grow with the text. Null when the store holds no message there.
  virtual std::shared_ptr<XJmessage> storedMessageHead(const QString& id) = 0;
  // Whether `id` names a stored message or envelope already.
  virtual bool idInUse(const QString& id) = 0;
  // Who new messages are from.
  virtual messageOrigin origin() = 0;

  // The application's record of the archive: a new message (its "text" is not in it: that went
  // to the store only), a changed envelope, an envelope now listed in its folder.
  virtual void newMessage(std::shared_ptr<XJmessage> message,
                          std::shared_ptr<XJenvelope> envelope) = 0;
  virtual void messageChanged(std::shared_ptr<XJenvelope> envelope) = 0;
  virtual void messageAddedToFolder(std::shared_ptr<XJenvelope> envelope) = 0;

  // Asks for the note of a new archive; false when the user cancels.
  virtual bool askArchiveNote(QString& note) = 0;
  // Closes the note dialog open now as its OK does, with what was typed so far (maybe nothing):
  // its askArchiveNote then returns true. Nothing when none is open.
  virtual void answerArchiveNote() {}
};

}  // namespace quillet
