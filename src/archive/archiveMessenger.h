#pragma once
// The archive list's way into the application's messenger: its stores and operations on stored
// messages, whether this peer is a server, and the folders store for the names of folders.
// Both must outlive it. Main thread only.
#include "widgets/messageListMessenger.h"

namespace quillet {

class XJmessengerServer;
class ZQfolders;

class archiveMessenger : public messageListMessenger {
 public:
  archiveMessenger(XJmessengerServer& messenger, ZQfolders& folders)
      : messenger(messenger), folders(folders) {}

  storedHash& envelopeStore() override;
  ZQfHash& messageStore() override;
  bool amServer() override;
  QString folderName(int32_t folderID) override;
  std::unique_ptr<textSource> textReader(const QString& id, QString* why) override;
  void setMessageStatus(const QString& id, const QString& status) override;
  void abortMessageSend(const QString& id) override;
  void deleteMessages(const QStringList& ids, bool returnToSender, const QString& reason) override;
  void deleteFolder(int32_t folderID) override;

 private:
  XJmessengerServer& messenger;
  ZQfolders& folders;
};

}  // namespace quillet
