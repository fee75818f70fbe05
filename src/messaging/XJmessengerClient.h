#pragma once
// What the messaging engine tells the application object: arrivals, folder changes, status
// changes and the network scan. Every call is skipped while the messenger has no client.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>

namespace quillet {

class XJenvelope;
class XJmessage;

class XJmessengerClient {
 public:
  virtual ~XJmessengerClient() = default;

  // The messenger's own delivery is filing an arrived message; called before the message and
  // its envelope are stored.
  virtual void XJmessengerClientNewMessage(std::shared_ptr<XJmessage> message,
                                           std::shared_ptr<XJenvelope> envelope) = 0;
  // The contents of a folder changed as a whole (old mail was deleted).
  virtual void XJmessengerClientFolderChanged(int32_t folderID) = 0;
  // An envelope changed in place: delivery ended ("11") or the user set a new status.
  virtual void XJmessengerClientMessageChanged(std::shared_ptr<XJenvelope> envelope) = 0;
  // An envelope is now listed in its folder.
  virtual void XJmessengerClientMessageAddedToFolder(std::shared_ptr<XJenvelope> envelope) = 0;
  // The envelope `id` is no longer listed in `folderID`.
  virtual void XJmessengerClientMessageDeletedFromFolder(const QString& id, int32_t folderID) = 0;
  // Asked before old mail is deleted automatically; true keeps every message.
  virtual bool XJmessengerClientCancelAutoDelete(const QStringList& ids) = 0;
  virtual void XJmessengerClientNetworkScanFinished() = 0;
  virtual void XJmessengerClientNetworkScanStarting() = 0;
  // Asked before the envelope's status becomes `status`; the envelope still holds the old one.
  virtual void XJmessengerClientChangingMessageStatus(std::shared_ptr<XJenvelope> envelope,
                                                      const QString& status) = 0;
};

}  // namespace quillet
