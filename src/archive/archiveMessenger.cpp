/*
 * Passes each call straight on to the messenger or its stores, except folder names, which come
 * from the folders store; it keeps no state beyond the two references.
 */
#include "archive/archiveMessenger.h"

#include "archive/ZQfolders.h"
#include "core/textSource.h"
#include "messaging/XJmessengerServer.h"

namespace quillet {

// The messenger's envelopes must exist before this call, as the pointer is dereferenced here.
storedHash& archiveMessenger::envelopeStore() { return *messenger.envelopes; }

ZQfHash& archiveMessenger::messageStore() { return *messenger.messages; }

bool archiveMessenger::amServer() { return messenger.amServer(); }

QString archiveMessenger::folderName(int32_t folderID) { return folders.getFolderName(folderID); }

// Asks the message store directly, not the messenger; the caller owns the reader.
std::unique_ptr<textSource> archiveMessenger::textReader(const QString& id, QString* why) {
  return messenger.messages->textReader(id, why);
}

void archiveMessenger::setMessageStatus(const QString& id, const QString& status) {
  messenger.setMessageStatus(id, status);
}

void archiveMessenger::abortMessageSend(const QString& id) { messenger.abortMessageSend(id); }

void archiveMessenger::deleteMessages(const QStringList& ids, bool returnToSender,
                                      const QString& reason) {
  messenger.deleteMessages(ids, returnToSender, reason);
}

void archiveMessenger::deleteFolder(int32_t folderID) { messenger.deleteFolder(folderID); }

}  // namespace quillet
