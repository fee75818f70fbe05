#pragma once
// For tests of the message list and the windows over it: a messenger whose stores are real ones
// in a folder of the test's, whose folder names are a small table, and whose operations on stored
// messages are only written down; the readers of stored texts it makes pass through the test's
// hands when it asks.
#include <QHash>
#include <QStringList>
#include <functional>
#include <memory>

#include "core/fHash.h"
#include "core/storedHash.h"
#include "messages/ZQfHash.h"
#include "widgets/messageListMessenger.h"

namespace quillet {

class fakeListMessenger : public messageListMessenger {
 public:
  explicit fakeListMessenger(const QString& folder)
      : envelopes(std::make_shared<fHash>(folder + "/envelopes")), messages(folder + "/messages") {}
  storedHash& envelopeStore() override { return envelopes; }
  ZQfHash& messageStore() override { return messages; }
  bool amServer() override { return server; }
  QString folderName(int32_t id) override {
    if (names.contains(id)) return names.value(id);
    return id == 1 ? "In" : id == 7 ? "Work" : "";
  }
  void setMessageStatus(const QString& id, const QString& status) override {
    calls << "status " + id + " " + status;
  }
  void abortMessageSend(const QString& id) override { calls << "abort " + id; }
  void deleteMessages(const QStringList& ids, bool back, const QString& reason) override {
    calls << "delete " + ids.join(",") + (back ? " back " : " ") + reason;
  }
  void deleteFolder(int32_t id) override { calls << "deleteFolder " + QString::number(id); }
  std::unique_ptr<textSource> textReader(const QString& id, QString* why) override {
    auto reader = messages.textReader(id, why);
    return reader && readers ? readers(std::move(reader)) : std::move(reader);
  }

  storedHash envelopes;
  ZQfHash messages;
  bool server = false;
  QStringList calls;
  QHash<int32_t, QString> names;  // folder names beyond "In" and "Work"
  // Given each reader of a stored text made, what it gives back takes its place.
  std::function<std::unique_ptr<textSource>(std::unique_ptr<textSource>)> readers;
};

}  // namespace quillet
