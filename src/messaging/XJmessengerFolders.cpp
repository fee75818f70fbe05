// Removing stored messages (one, a list, a folder, or by age), changing a message's status, and
// the repair of the two stores on disk.
#include <QDir>
#include <QFile>

#include "core/SerializableStuff.h"
#include "core/betaStuff.h"
#include "messages/storedMessageFile.h"
#include "messaging/XJmessenger.h"

namespace quillet {

using betaStuff::guarded;

void XJmessenger::deleteMessages(const QStringList& ids, bool returnUndelivered,
                                 const QString& reason) {
  guarded([&] {
    for (const QString& id : ids) deleteMessage(id, returnUndelivered, reason);
  });
}

void XJmessenger::deleteMessage(const QString& id, bool returnUndelivered, const QString& reason) {
  guarded([&] {
    abortMessageSend(id);
    auto envelope = getEnvelope(id);
    if (returnUndelivered) {
      auto delivery = std::dynamic_pointer_cast<XJenvelopeDelivery>(envelope);
      if (delivery && delivery->isMessageNotDelvered()) {
        auto message = messages->getMHead(id);
        if (message && canReturnThisMailType(message->get("ZQtype").toString())) {
          returnMessageToSender(id, reason);
          return;
        }
      }
    }
    // Every window that lists the envelope's own folder must drop the row.
    deleteMessage_(id, envelope ? envelope->folderID : 2);
  });
}

void XJmessenger::deleteMessage_(const QString& id, int32_t folderID) {
  guarded([&] {
    // A return being written goes too: its file never takes the message's place.
    if (const auto writing = returnsWriting.find(id); writing != returnsWriting.end()) {
      if (writing->write) writing->write->cancel();
      returnsWriting.erase(writing);
    }
    dropHolds(id);
    envelopes->delete_(id);
    // The attachments are named by the message's other values; its text may be of any length.
    if (auto message = messages->getMHead(id)) message->deleteAttachments();
    messages->delete_(id);
    if (folderID >= 0 && client) client->XJmessengerClientMessageDeletedFromFolder(id, folderID);
  });
}

void XJmessenger::deleteFolder(int32_t folderID) {
  guarded([&] {
    QStringList ids;
    auto walk = iterateEnvelopes();
    std::shared_ptr<XJenvelope> envelope;
    while (walk->nextEnvelope(envelope))
      if (envelope && envelope->folderID == folderID) ids << envelope->id;
    if (!ids.isEmpty()) deleteMessages(ids, false, QString());
  });
}

void XJmessenger::deleteMailOlderThan(int32_t hours, int32_t folderID) {
  guarded([&] {
    const double cutOff = now() - static_cast<double>(static_cast<int64_t>(hours) * 3600);
    QStringList ids;
    auto walk = iterateEnvelopes();
    std::shared_ptr<XJenvelope> envelope;
    while (walk->nextEnvelope(envelope)) {
      if (!envelope || (folderID != 0 && envelope->folderID != folderID)) continue;
      auto delivery = std::dynamic_pointer_cast<XJenvelopeDelivery>(envelope);
      if (delivery && delivery->isMessageNotDelvered()) continue;
      if (envelope->date < cutOff) ids << envelope->id;
    }
    if (ids.isEmpty()) return;
    if (client && client->XJmessengerClientCancelAutoDelete(ids)) return;
    deleteMessages(ids, false, QString());
    if (client) client->XJmessengerClientFolderChanged(folderID);
  });
}

void XJmessenger::setMessageStatus(const QString& id, const QString& status) {
  guarded([&] {
    auto envelope = getEnvelope(id);
    if (!envelope || envelope->status == status || envelope->status == "10") return;
    if (client) client->XJmessengerClientChangingMessageStatus(envelope, status);
    envelope->status = status;
    envelopes->set(id, variant(envelope));
    if (client) client->XJmessengerClientMessageChanged(envelope);
  });
}

// --- the repair ----------------------------------------------------------------------------

namespace {

// The record in the file `path`, or null when it cannot be read as one.
std::shared_ptr<Serializable> readRecord(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return nullptr;
  QString text = QString::fromUtf8(file.readAll());
  variant value;
  SerializableStuff::unserializeFromString(text, value, false);
  return value.isObject() ? value.toObject() : nullptr;
}

// Whether the file `path` holds a message; its text, which may be of any length, is not made.
bool readsAsMessage(const QString& path) {
  storedMessageFile::head head;
  QString why;
  return storedMessageFile::readPath(path, head, why) && head.message;
}

// The names of the files in `folder`, sorted.
QStringList filesIn(const QDir& folder) {
  return folder.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

// Moves `path` into `setAside` under its own name, or under the first of "name.1", "name.2" ...
// that is free, so that nothing set aside earlier is ever replaced.
void setAsideFile(const QString& path, const QDir& setAside) {
  const QString name = QFileInfo(path).fileName();
  for (int n = 0; n < 10000; ++n) {
    const QString target = setAside.filePath(n == 0 ? name : name + "." + QString::number(n));
    if (QFileInfo::exists(target) || QFileInfo(target).isSymLink()) continue;
    if (QFile::rename(path, target)) return;
  }
}

}  // namespace

void XJmessenger::rebuildFolder(const QString& folder) {
  const QDir data(folder);
  data.mkpath("Rebuilt Items");
  const QDir setAside(data.filePath("Rebuilt Items"));
  const QDir envelopeFolder(data.filePath("envelopes"));
  const QDir messageFolder(data.filePath("messages"));

  // Whoever shows the repair hears of it every few files, so a window can keep drawing.
  int32_t checked = 0;
  auto tell = [&](bool last) {
    if (rebuildProgress && (last || ++checked % 16 == 0)) rebuildProgress(checked);
  };
  const QStringList envelopeFiles = filesIn(envelopeFolder);
  for (auto i = envelopeFiles.size() - 1; i >= 0; --i) {
    tell(false);
    const QString& name = envelopeFiles[i];
    const QString envelopePath = envelopeFolder.filePath(name);
    const QString messagePath = messageFolder.filePath(name);
    if (!QFileInfo(messagePath).isFile()) {
      QFile::remove(envelopePath);
    } else if (!std::dynamic_pointer_cast<XJenvelope>(readRecord(envelopePath))) {
      QFile::remove(envelopePath);
      setAsideFile(messagePath, setAside);
    }
  }

  const QStringList messageFiles = filesIn(messageFolder);
  for (auto i = messageFiles.size() - 1; i >= 0; --i) {
    tell(false);
    const QString& name = messageFiles[i];
    const QString messagePath = messageFolder.filePath(name);
    const QString envelopePath = envelopeFolder.filePath(name);
    if (!QFileInfo(envelopePath).isFile()) {
      setAsideFile(messagePath, setAside);
    } else if (!readsAsMessage(messagePath)) {
      QFile::remove(envelopePath);
      setAsideFile(messagePath, setAside);
    }
  }
  tell(true);
}

}  // namespace quillet
