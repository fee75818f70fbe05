#pragma once
// What the archive's message list needs of the messaging engine: its envelope and message
// stores, whether this peer is a server, the folder names, and the engine's operations on stored
// messages. The engine (and tests) implement it.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>

namespace quillet {

class storedHash;
class textSource;
class ZQfHash;

class messageListMessenger {
 public:
  virtual ~messageListMessenger() = default;

  virtual storedHash& envelopeStore() = 0;
  virtual ZQfHash& messageStore() = 0;
  virtual bool amServer() = 0;
  // The name of a folder number; empty for one the folder list does not know.
  virtual QString folderName(int32_t folderID) = 0;
  // The text of the stored message `id`, a piece at a time (ZQfHash::textReader): every reader
  // of a stored text the archive window makes (open, search, Save As, Print) comes from here.
  // Null, with the reason in `why`, when the store holds no such message.
  virtual std::unique_ptr<textSource> textReader(const QString& id, QString* why) = 0;

  virtual void setMessageStatus(const QString& id, const QString& status) = 0;
  virtual void abortMessageSend(const QString& id) = 0;
  // Deletes the messages; with `returnToSender` an undelivered message of a type that can be
  // returned goes back to its sender with `reason`.
  virtual void deleteMessages(const QStringList& ids, bool returnToSender,
                              const QString& reason) = 0;
  virtual void deleteFolder(int32_t folderID) = 0;
};

}  // namespace quillet
