/*
 * Passes each request of the archive straight on to the messenger, the node, the client or the
 * note dialog, and keeps no state of its own. Storing and announcing are separate steps: the store
 * methods only write to the messenger's two stores, and the caller tells the client through the
 * three notification methods.
 */
#include "mainwindow/messengerArchiveHost.h"

#include "mainwindow/archiveNoteAsker.h"
#include "messaging/XJmessenger.h"
#include "messaging/XJmessengerClient.h"
#include "transport/XJnode.h"

namespace quillet {

messengerArchiveHost::messengerArchiveHost(XJmessenger& messenger, XJnode& node,
                                           XJmessengerClient* client, archiveNoteAsker& noteDialog)
    : messenger(messenger), node(node), client(client), noteDialog(noteDialog) {}

std::shared_ptr<XJmessage> messengerArchiveHost::getMessage(const QString& id) {
  return messenger.messages->getM(id);
}

std::shared_ptr<XJenvelope> messengerArchiveHost::getEnvelope(const QString& id) {
  return messenger.getEnvelope(id);
}

void messengerArchiveHost::storeMessage(const QString& id, std::shared_ptr<XJmessage> message) {
  messenger.messages->set(id, variant(std::move(message)));
}

void messengerArchiveHost::storeEnvelope(const QString& id, std::shared_ptr<XJenvelope> envelope) {
  messenger.envelopes->set(id, variant(std::move(envelope)));
}

bool messengerArchiveHost::idInUse(const QString& id) {
  // One store is enough to make an id taken: an id with an envelope but no message still gives
  // true, so a new archive cannot overwrite half of an older entry.
  return messenger.messages->defined(id) || messenger.envelopes->defined(id);
}

messageOrigin messengerArchiveHost::origin() { return node.origin(); }

void messengerArchiveHost::newMessage(std::shared_ptr<XJmessage> message,
                                      std::shared_ptr<XJenvelope> envelope) {
  // Without a client the news is dropped; what was stored stays stored.
  if (client) client->XJmessengerClientNewMessage(std::move(message), std::move(envelope));
}

void messengerArchiveHost::messageChanged(std::shared_ptr<XJenvelope> envelope) {
  if (client) client->XJmessengerClientMessageChanged(std::move(envelope));
}

void messengerArchiveHost::messageAddedToFolder(std::shared_ptr<XJenvelope> envelope) {
  if (client) client->XJmessengerClientMessageAddedToFolder(std::move(envelope));
}

// The note goes by reference, so the dialog can change the caller's text.
bool messengerArchiveHost::askArchiveNote(QString& note) { return noteDialog.init(note); }

}  // namespace quillet
