#pragma once
// What archiving the transcript needs of the rest of the program: the message and envelope
// stores, the application's record of folder changes, the local peer's name for new messages, and
// the dialog that asks for the archive's note. windowArchiveHost answers it for the program;
// tests use a fake. Event-loop thread only.
#include <QString>
#include <memory>

#include "messages/XJmessage.h"

namespace quillet {

class XJenvelope;

class transcriptArchiveHost {
 public:
  virtual ~transcriptArchiveHost() = default;

  // The stored message or envelope of `id`; null when there is none.
  virtual std::shared_ptr<XJmessage> getMessage(const QString& id) = 0;
  virtual std::shared_ptr<XJenvelope> getEnvelope(const QString& id) = 0;
  virtual void storeMessage(const QString& id, std::shared_ptr<XJmessage> message) = 0;
  virtual void storeEnvelope(const QString& id, std::shared_ptr<XJenvelope> envelope) = 0;
  // Whether `id` names a stored message or envelope already.
  virtual bool idInUse(const QString& id) = 0;
  // Who new messages are from.
  virtual messageOrigin origin() = 0;

  // The application's record of the archive: a new message, a changed envelope, an envelope now
  // listed in its folder.
  virtual void newMessage(std::shared_ptr<XJmessage> message,
                          std::shared_ptr<XJenvelope> envelope) = 0;
  virtual void messageChanged(std::shared_ptr<XJenvelope> envelope) = 0;
  virtual void messageAddedToFolder(std::shared_ptr<XJenvelope> envelope) = 0;

  // Asks for the note of a new archive; false when the user cancels.
  virtual bool askArchiveNote(QString& note) = 0;
};

}  // namespace quillet
