#include "mainwindow/windowArchiveHost.h"

#include "mainwindow/mainWindowHost.h"
#include "messaging/XJmessenger.h"
#include "transport/XJnode.h"

namespace quillet {

std::shared_ptr<XJmessage> windowArchiveHost::getMessage(const QString& id) {
  XJmessenger* messenger = host.messenger();
  return messenger ? messenger->messages->getM(id) : nullptr;
}

std::shared_ptr<XJenvelope> windowArchiveHost::getEnvelope(const QString& id) {
  XJmessenger* messenger = host.messenger();
  return messenger ? messenger->getEnvelope(id) : nullptr;
}

void windowArchiveHost::storeMessage(const QString& id, std::shared_ptr<XJmessage> message) {
  if (XJmessenger* messenger = host.messenger())
    messenger->messages->set(id, variant(std::move(message)));
}

void windowArchiveHost::storeEnvelope(const QString& id, std::shared_ptr<XJenvelope> envelope) {
  if (XJmessenger* messenger = host.messenger())
    messenger->envelopes->set(id, variant(std::move(envelope)));
}

bool windowArchiveHost::idInUse(const QString& id) {
  XJmessenger* messenger = host.messenger();
  return messenger && (messenger->messages->defined(id) || messenger->envelopes->defined(id));
}

messageOrigin windowArchiveHost::origin() {
  if (XJnode* node = host.node()) return node->origin();
  messageOrigin own;
  own.name = host.myName();
  return own;
}

void windowArchiveHost::newMessage(std::shared_ptr<XJmessage> message,
                                   std::shared_ptr<XJenvelope> envelope) {
  host.archiveNewMessage(std::move(message), std::move(envelope));
}

void windowArchiveHost::messageChanged(std::shared_ptr<XJenvelope> envelope) {
  host.archiveMessageChanged(std::move(envelope));
}

void windowArchiveHost::messageAddedToFolder(std::shared_ptr<XJenvelope> envelope) {
  host.archiveMessageAddedToFolder(std::move(envelope));
}

bool windowArchiveHost::askArchiveNote(QString& note) { return host.askArchiveNote(note); }

}  // namespace quillet
