/*
 * Answers the transcript archive's requests by passing them on to the main window's host. Lookups
 * and storing go through the host's messenger, while notifications and the note dialog are
 * forwarded directly. The messenger and node are fetched anew on each call and never kept, so a
 * change in what the host returns takes effect at the next request.
 */
#include "mainwindow/windowArchiveHost.h"

#include "mainwindow/mainWindowHost.h"
#include "messaging/XJmessenger.h"
#include "transport/XJnode.h"

namespace quillet {

fHash* windowArchiveHost::messageStore() {
  XJmessenger* messenger = host.messenger();
  return messenger ? messenger->messages.get() : nullptr;
}

std::shared_ptr<XJenvelope> windowArchiveHost::getEnvelope(const QString& id) {
  XJmessenger* messenger = host.messenger();
  return messenger ? messenger->getEnvelope(id) : nullptr;
}

// A missing messenger or envelope store is reported as text; otherwise the store's own answer is
// returned unchanged.
QString windowArchiveHost::storeEnvelope(const QString& id, std::shared_ptr<XJenvelope> envelope) {
  XJmessenger* messenger = host.messenger();
  if (!messenger || !messenger->envelopes) return QStringLiteral("there is no envelope store");
  return messenger->envelopes->trySet(id, variant(std::move(envelope)));
}

std::shared_ptr<XJmessage> windowArchiveHost::storedMessageHead(const QString& id) {
  XJmessenger* messenger = host.messenger();
  return messenger && messenger->messages ? messenger->messages->getMHead(id) : nullptr;
}

// An id counts as taken as soon as either store defines it.
bool windowArchiveHost::idInUse(const QString& id) {
  XJmessenger* messenger = host.messenger();
  return messenger && (messenger->messages->defined(id) || messenger->envelopes->defined(id));
}

messageOrigin windowArchiveHost::origin() {
  if (XJnode* node = host.node()) return node->origin();
  // Without a node only the name is filled in; the other fields keep their defaults.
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

void windowArchiveHost::answerArchiveNote() { host.answerArchiveNote(); }

}  // namespace quillet
