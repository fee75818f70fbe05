#pragma once
// For tests only: an alert window's application, over real settings, window states and quick
// replies in a temporary folder, writing down what the window sends, answers and records.
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

#include "alerts/WindowAlert.h"
#include "alerts/ZQzibBacks.h"
#include "alerts/alertHost.h"
#include "core/ZQprefs.h"
#include "core/preferences.h"
#include "core/testSettingsRecords.h"
#include "core/ui/uiTestApp.h"
#include "messages/XJmessage.h"

namespace quillet::alertsFakes {

class host : public alertHost {
 public:
  host() : prefs((uiTestApp(), dir.path())) {}

  preferences& mainSettings() override { return prefs; }
  preferences* windowStates() override { return &states; }
  preferencesOrdered* quickReplies() override { return noReplies ? nullptr : &zibBacks; }
  QString ownName() override { return "Me"; }
  QPixmap picture(const QString&) override {
    QPixmap clip(8, 16);
    clip.fill(Qt::darkGray);
    return clip;
  }
  void send(const QString& type, const QString& text, const list& recipients,
            const QString& inReplyTo) override {
    QStringList to;
    for (const variant& v : recipients.a) to << v.toString();
    sent << type + " to " + to.join(';') + " re " + inReplyTo + ": " + text;
  }
  void answer(std::shared_ptr<XJmessage> m, std::unique_ptr<textSource> later) override {
    if (holdAnswers) {
      held.push_back({m, std::move(later)});
    } else {
      answered << joined(*m, later.get());
    }
    if (autoDetach) detached = true;
    autoDetach = false;
  }
  void setAutoDetach() override { autoDetach = true; }
  void addMessageToTranscript(std::shared_ptr<XJmessage> m,
                              std::unique_ptr<textSource> later) override {
    transcript << m->get("orig").toString() + ": " + joined(*m, later.get());
  }
  void addMessageTextToTranscript(const QString& from, const QString& text, const QString& note,
                                  const list&, double) override {
    transcript << from + ": " + text + " [" + note + "]";
  }
  void alertClosed(WindowAlert* window, bool answering) override {
    closed << QString("%1 %2").arg(window->messageID()).arg(answering);
  }
  QString conversationFile() override { return conversation; }

  QTemporaryDir dir;
  testSettingsRecords records;
  ZQprefs prefs;
  preferences states{dir.path(), nullptr, "window states", "prefs", ""};
  ZQzibBacks zibBacks{dir.path()};
  QString conversation;  // the file a new window keeps its conversation in; none when empty
  bool noReplies = false;
  bool autoDetach = false;
  bool detached = false;
  QStringList sent, answered, transcript, closed;
  // Answers kept as they came, their later texts unread.
  bool holdAnswers = false;
  std::vector<alertConversation> held;

  // The message's text and the later texts after it, read in pieces; what could not be read is
  // named at the end, as the main window's transcript does.
  static QString joined(XJmessage& m, textSource* later) {
    QString text = m.get("text").toString();
    if (!later) return text;
    for (QString piece = later->next(1 << 16); !piece.isEmpty(); piece = later->next(1 << 16))
      text += piece;
    if (!later->failure().isEmpty()) text += " [missing: " + later->failure() + "]";
    return text;
  }
};

// A message as it arrives from `orig`.
inline std::shared_ptr<XJmessage> arrival(const QString& orig, const QString& text,
                                          const QString& id = "100",
                                          const QString& date = "3900000000") {
  auto m = std::make_shared<XJmessage>();
  m->set("orig", orig);
  m->set("ZQtype", "alert");
  m->set("text", text);
  m->set("id", id);
  m->set("date", date);
  return m;
}

}  // namespace quillet::alertsFakes
