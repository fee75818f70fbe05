#pragma once
// The transcript's archive over the program's messenger: its message and envelope stores, its
// client (the application object), the node's name, and the archive's note dialog.
#include "mainwindow/transcriptArchiveHost.h"

namespace quillet {

class XJmessenger;
class XJmessengerClient;
class XJnode;
class archiveNoteAsker;

class messengerArchiveHost : public transcriptArchiveHost {
 public:
  // None is owned; all outlive this. `client` may be null.
  messengerArchiveHost(XJmessenger& messenger, XJnode& node, XJmessengerClient* client,
                       archiveNoteAsker& noteDialog);

  std::shared_ptr<XJmessage> getMessage(const QString& id) override;
  std::shared_ptr<XJenvelope> getEnvelope(const QString& id) override;
  void storeMessage(const QString& id, std::shared_ptr<XJmessage> message) override;
  void storeEnvelope(const QString& id, std::shared_ptr<XJenvelope> envelope) override;
  bool idInUse(const QString& id) override;
  messageOrigin origin() override;
  void newMessage(std::shared_ptr<XJmessage> message,
                  std::shared_ptr<XJenvelope> envelope) override;
  void messageChanged(std::shared_ptr<XJenvelope> envelope) override;
  void messageAddedToFolder(std::shared_ptr<XJenvelope> envelope) override;
  bool askArchiveNote(QString& note) override;

 private:
  XJmessenger& messenger;
  XJnode& node;
  XJmessengerClient* client;
  archiveNoteAsker& noteDialog;
};

}  // namespace quillet
