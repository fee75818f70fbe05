#pragma once
// The application as its incoming-alert windows reach it: replies and answers go down the
// message road, the transcript is the road's main window, and the stores are the application's.
// The application's message road and the tests' fake road both build their alert windows over
// one of these. Event-loop thread only.
#include <functional>

#include "alerts/alertHost.h"

namespace quillet {

class messageRoad;
class messageRoadHost;

class roadAlertHost : public alertHost {
 public:
  // Everything given must outlive this; the functions find stores that may come later.
  roadAlertHost(messageRoad& road, messageRoadHost& host, bool& autoDetach,
                std::function<preferences*()> winStates,
                std::function<preferencesOrdered*()> zibBacks);

  preferences& mainSettings() override;
  preferences* windowStates() override;
  preferencesOrdered* quickReplies() override;
  QString ownName() override;
  QPixmap picture(const QString& name) override;
  void send(const QString& type, const QString& text, const list& recipients,
            const QString& inReplyTo) override;
  void answer(std::shared_ptr<XJmessage> message, std::unique_ptr<textSource> later) override;
  void setAutoDetach() override { autoDetach = true; }
  void addMessageToTranscript(std::shared_ptr<XJmessage> message,
                              std::unique_ptr<textSource> later) override;
  void addMessageTextToTranscript(const QString& from, const QString& text, const QString& note,
                                  const list& recipients, double date) override;
  void alertClosed(WindowAlert* window, bool answering) override;
  QString conversationFile() override {
    return conversationFiles ? conversationFiles() : QString();
  }

  // A new file for an alert window's conversation (empty: none, all of it stays in memory).
  std::function<QString()> conversationFiles;

 private:
  messageRoad& road;
  messageRoadHost& host;
  bool& autoDetach;
  std::function<preferences*()> winStates;
  std::function<preferencesOrdered*()> zibBacks;
};

}  // namespace quillet
