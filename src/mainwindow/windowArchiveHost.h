#pragma once
// The transcript's archive as the main window reaches it through its host: the messenger's
// message and envelope stores, the application's record of the archive, the node's name and the
// archive's note dialog. Without a messenger (a window without a network) nothing is found and
// nothing can be stored.
#include "mainwindow/transcriptArchiveHost.h"

namespace quillet {

class mainWindowHost;

class windowArchiveHost : public transcriptArchiveHost {
 public:
  // `host` is not owned and outlives this.
  explicit windowArchiveHost(mainWindowHost& host) : host(host) {}

  fHash* messageStore() override;
  std::shared_ptr<XJenvelope> getEnvelope(const QString& id) override;
  QString storeEnvelope(const QString& id, std::shared_ptr<XJenvelope> envelope) override;
  std::shared_ptr<XJmessage> storedMessageHead(const QString& id) override;
  bool idInUse(const QString& id) override;
  messageOrigin origin() override;
  void newMessage(std::shared_ptr<XJmessage> message,
                  std::shared_ptr<XJenvelope> envelope) override;
  void messageChanged(std::shared_ptr<XJenvelope> envelope) override;
  void messageAddedToFolder(std::shared_ptr<XJenvelope> envelope) override;
  bool askArchiveNote(QString& note) override;
  void answerArchiveNote() override;

 private:
  mainWindowHost& host;
};

}  // namespace quillet
