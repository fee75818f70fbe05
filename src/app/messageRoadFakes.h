/*
 * Lets a test drive a message road and read back what it did as strings and counters. A `host`
 * owns the folder, settings, messenger, fake windows and the fields a road works on; a road is
 * built from the host, its messenger and `fields()`, and must not outlive that host. Tests feed it
 * `arrival()` messages, and the road calls back into the host, which makes windows or notes the
 * call. Sends pass through the recording messenger into `sent`, then `onSend`. The hooks `onWork`,
 * `onSend` and `onClose` run synchronously, so a test can check the state in mid-call or join two
 * roads.
 */
#pragma once
// For tests only: a message road host over real main settings in a temporary folder, and a
// messenger there whose envelope store is real and whose sends are written down; windows,
// sounds and attention are written down too.
#include <gtest/gtest.h>

#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <vector>

#include "alerts/WindowARactive.h"
#include "alerts/WindowAlert.h"
#include "alerts/autoReplyActiveWindow.h"
#include "alerts/incomingAlertWindow.h"
#include "app/messageRoad.h"
#include "app/messageRoadHost.h"
#include "app/roadAlertHost.h"
#include "core/ZQprefs.h"
#include "core/fHash.h"
#include "core/notifyParams.h"
#include "core/storedHash.h"
#include "core/testLog.h"
#include "core/testSettingsRecords.h"
#include "core/ui/uiTestApp.h"
#include "mainwindow/arrivalMainWindow.h"
#include "messages/XJmessage.h"
#include "messaging/XJmessenger.h"
#include "transport/XJstuff.h"

namespace quillet::roadFakes {

// The application's log, which the networking code and the engine write to as well while this
// lives; also sets the networking code up.
struct engineLog {
  engineLog() { XJstuff::XJNinitializeNetworking(&log.log); }
  // Runs before the member `log` is destroyed, so the networking code has let go of the pointer
  // while it is still valid.
  ~engineLog() { XJstuff::XJNinitializeNetworking(nullptr); }
  testLog log{3};
};

inline QString textOf(XJmessage& m, const char* key) { return m.get(key).toString(); }

// The main window's transcript as lines, its selection as names. `onWork` runs as the road's
// first call for an arrival (and any other of these) begins.
class fakeMainWindow : public arrivalMainWindow {
 public:
  // Drains `later` in pieces until an empty one comes, appends them after the text already there,
  // and writes the whole back into the message. `onWork` runs only after that, through
  // addMessageToTranscript.
  void addConversationToTranscript(std::shared_ptr<XJmessage> m,
                                   std::unique_ptr<textSource> later) override {
    QString text = m->get("text").toString();
    if (later)
      for (QString piece = later->next(1 << 20); !piece.isEmpty(); piece = later->next(1 << 20))
        text += piece;
    m->set("text", text);
    addMessageToTranscript(m);
  }
  // Keys of `unarchived` must be stored case-folded: an entry under "ann" is found for "ANN", one
  // stored under "Ann" never is.
  qint64 unarchivedTextOf(const QString& sender) const override {
    return unarchived.value(sender.toCaseFolded());
  }
  void addMessageToTranscript(std::shared_ptr<XJmessage> m) override {
    work();
    transcript << textOf(*m, "orig") + ": " + textOf(*m, "text");
  }
  // An empty sender and text still leave their separators: the note "Delivery Failed to Bob"
  // becomes ":  [Delivery Failed to Bob]", with two spaces.
  void addMessageTextToTranscript(const QString& from, const QString& text, const QString& note,
                                  const list&, double) override {
    work();
    transcript << from + ": " + text + (note.isEmpty() ? QString() : " [" + note + "]");
  }
  // New means that the sender is not selected, whatever the case of the name, so tests choose
  // between an alert and the transcript by setting `selected`.
  bool isNewMessage(std::shared_ptr<XJmessage> m) override {
    work();
    return !selected.contains(textOf(*m, "orig"), Qt::CaseInsensitive);
  }
  void doHangup(std::shared_ptr<XJmessage> m) override {
    work();
    transcript << textOf(*m, "orig") + ": " + textOf(*m, "text") + " [Hang Up]";
    selected.removeAll(textOf(*m, "orig"));
  }
  // Replaces the selection, where selectDest adds to it; an empty string selects nobody.
  void selectDestsFromString(const QString& names) override {
    selected = names.split(';', Qt::SkipEmptyParts);
  }
  void clearAllSelections() override { selected.clear(); }
  void selectDest(const QString& name) override { selected << name; }
  void addAttachments(const QString& id, const QString& bundle,
                      std::shared_ptr<attachmentsCatalog>) override {
    well << bundle;
    EXPECT_FALSE(id.isEmpty());
  }
  void setAttachmentWellVisible(bool visible) override { wellVisible = visible; }
  void detatchAll(bool deleteThem) override { detached << QString("all %1").arg(deleteThem); }

  // Called before the caller adds its line or reads the selection, so a hook that blocks or runs a
  // nested loop sees the transcript without the current message. Selection and attachment calls do
  // not come here.
  void work() {
    if (onWork) onWork();
  }
  std::function<void()> onWork;
  QStringList transcript;
  QStringList selected;
  QStringList well;
  QStringList detached;
  bool wellVisible = false;
  QHash<QString, qint64> unarchived;  // by case-folded sender
};

// An alert window without a widget. It starts with its message's text and id, and later texts of
// the sender are added to `conversation`, leaving the message itself as it was.
class alertWindow : public WindowAlert {
 public:
  explicit alertWindow(std::shared_ptr<XJmessage> m) : message(std::move(m)) {
    conversation << textOf(*message, "text");
    idList.append(textOf(*message, "id"));
  }
  QString from() override { return textOf(*message, "orig"); }
  QString messageID() override { return textOf(*message, "id"); }
  alertConversation takeConversation() override { return {message, nullptr}; }
  qint64 keptBytes() const override { return kept; }
  void addToConversation(const QString& text) override { conversation << text; }
  void setTitle(const QString& date) override { title = date; }
  list& ids() override { return idList; }
  // `closed` is set first, so the host no longer lists this window as open while `onClose` runs.
  // The road hears of the closing only if the test has set `onClose` to tell it.
  void closeWindow() override {
    closed = true;
    if (onClose) onClose(this);
  }
  QWidget* widget() override { return nullptr; }

  std::shared_ptr<XJmessage> message;
  QStringList conversation;
  QString title;
  list idList;
  bool closed = false;
  // What the window claims to keep, set by the test; it does not grow with `conversation`.
  qint64 kept = 0;
  std::function<void(alertWindow*)> onClose;
};

class replyWindow : public WindowARactive {
 public:
  void setup(const QString& name) override { shownName = name; }
  void showWindow() override { ++shows; }
  QString replyText() override { return text; }
  QString shownName;
  QString text = "Out until noon";
  int shows = 0;
};

struct sentMail {
  QString id, text;
  QStringList recipients;
  // Shared with the sender of the mail, not copied.
  std::shared_ptr<Dictionary> extraKeys;
  int32_t folderAfterSend = -1;
};

// A messenger without a node: its stores are real; what is handed to its asynchronous send is
// given to `record` instead of going out.
class recordingMessenger : public XJmessenger {
 public:
  recordingMessenger(const QString& folder, std::function<void(const sentMail&)> record)
      : XJmessenger(folder, nullptr, nullptr, false, QString()), record(std::move(record)) {}
  // Calls `record` before returning, so a test finds the mail as soon as the road's send returns.
  // The progress and attacher arguments are dropped.
  void sendAsync(const QString& id, const QString& text, const list& recipients,
                 XJtransferProgress*, std::shared_ptr<XJattacher>,
                 std::shared_ptr<Dictionary> extraKeys, int32_t folderAfterSend) override {
    sentMail mail{id, text, {}, extraKeys, folderAfterSend};
    for (const variant& v : recipients.a) mail.recipients << v.toString();
    record(mail);
  }

 private:
  std::function<void(const sentMail&)> record;
};

class host : public messageRoadHost {
 public:
  // The comma operator makes the test application exist before the settings are constructed; its
  // result is discarded and only the path is passed on.
  host() : prefs((uiTestApp(), dir.path())) {}

  preferences& mainSettings() override { return prefs; }
  QString ownName() override { return "Me"; }
  XJdestinationList* knownUsers() override { return users; }
  // With `hasMainWindow` false the road gets null, but `main` lives on and can still be prepared
  // and inspected.
  arrivalMainWindow* mainWindow() override { return hasMainWindow ? &main : nullptr; }
  void refreshArchiveRow(const QString& id) override { refreshedRows << id; }
  // Real windows are not entered in `alertWindows`, which holds fakes only.
  std::shared_ptr<WindowAlert> makeAlertWindow(std::shared_ptr<XJmessage> m) override {
    if (realWindows) return incomingAlertWindow::make(*m, alertWindowHost());
    alertWindows.push_back(std::make_shared<alertWindow>(m));
    return alertWindows.back();
  }
  // The newest fake counts as the front one: after making A, B and C and closing B, the result is
  // C, A. Closed windows stay in `alertWindows`, so its size counts windows made, not windows
  // open.
  std::vector<WindowAlert*> alertWindowsFrontToBack() override {
    if (realWindows) return incomingAlertWindow::openWindowsFrontToBack();
    std::vector<WindowAlert*> open;
    for (auto it = alertWindows.rbegin(); it != alertWindows.rend(); ++it)
      if (!(*it)->closed) open.push_back(it->get());
    return open;
  }
  // Every fake request returns the one `reply` object, so a test can set its text beforehand;
  // `replyWindowsMade` tells how often a window was asked for. The real window needs both
  // `realWindows` and `replies`, and its callback clears the active reply on the road that was set
  // when it was made.
  std::shared_ptr<WindowARactive> makeAutoReplyWindow(const QString& name) override {
    ++replyWindowsMade;
    if (realWindows && replies)
      return autoReplyActiveWindow::make(
          name, *replies, winStates, [road = realWindows] { road->setAutoReplyActive(QString()); });
    reply->setup(name);
    return reply;
  }
  void playSendSound() override { sounds << "send"; }
  // Notes each request, even at volume 0 or with an unknown name, so an empty `sounds` means that
  // the road asked for nothing.
  void playNamedSound(const QString& name, int32_t volume) override {
    sounds << name + " " + QString::number(volume);
  }
  // Written as open, alert, window given: "0 1 1" is an alert with its window and without opening
  // the application. Closings go into the same list, which keeps their relative order.
  void handleNotification(bool open, bool alert, WindowAlert* window) override {
    notifications << QString("%1 %2 %3").arg(open).arg(alert).arg(window != nullptr);
  }
  void windowAlertClosing(WindowAlert*, bool answering) override {
    notifications << QString("closing %1").arg(answering);
  }
  bool attentionPending() override { return attention > 0; }
  // Counts instead of setting a flag, so a second request made while one is pending shows as 2.
  void requestAttention() override { ++attention; }
  void letAttentionGo() override { attention = 0; }
  bool isStartingUp() override { return startingUp; }
  bool isInBackground() override { return inBackground; }

  // Members are constructed in this order: the folder must exist before the settings and messenger
  // that use its path, and `envelopes` refers into the messenger. The messenger's callback uses
  // `sent` and `onSend`, declared further down, so nothing may be sent during construction.
  QTemporaryDir dir;
  testSettingsRecords records;
  ZQprefs prefs;
  // The road's messenger: what it sends goes to `sent` (and `onSend`).
  recordingMessenger messenger{dir.path(), [this](const sentMail& mail) {
                                 sent.push_back(mail);
                                 if (onSend) onSend(mail);
                               }};
  storedHash& envelopes = *messenger.envelopes;
  XJdestinationList* users = nullptr;
  // When set, the windows are the real ones going down this road, with these stores.
  messageRoad* realWindows = nullptr;
  preferencesOrdered* replies = nullptr;
  preferences* winStates = nullptr;
  preferencesOrdered* zibBacks = nullptr;
  // Made on first use and then kept, so `realWindows` must be set before and a later change does
  // not reach it. `winStates` and `zibBacks` are looked up at each call and may be set afterwards.
  roadAlertHost& alertWindowHost() {
    if (!alertHost)
      alertHost = std::make_unique<roadAlertHost>(
          *realWindows, *this, autoDetach, [this] { return winStates; },
          [this] { return zibBacks; });
    return *alertHost;
  }
  std::unique_ptr<roadAlertHost> alertHost;
  fakeMainWindow main;
  bool hasMainWindow = true;
  std::shared_ptr<replyWindow> reply = std::make_shared<replyWindow>();
  int replyWindowsMade = 0;
  std::vector<std::shared_ptr<alertWindow>> alertWindows;
  // The application object's fields that the road works on.
  QString autoReplyActive;
  std::shared_ptr<WindowARactive> autoReplyActiveWin;
  std::vector<std::shared_ptr<XJmessage>> alertsToDeliver;
  bool bringToFront = false;
  QHash<QString, std::shared_ptr<WindowAlert>> alerts;
  bool autoDetach = false;
  messageRoadFields fields() {
    return {autoReplyActive, autoReplyActiveWin, alertsToDeliver, bringToFront, alerts, autoDetach};
  }
  std::vector<sentMail> sent;
  std::function<void(const sentMail&)> onSend;
  QStringList refreshedRows, sounds, notifications;
  int attention = 0;
  bool startingUp = false;
  // True by default, so that arrivals may ask for attention; a test of a user already looking sets
  // it to false.
  bool inBackground = true;
};

// A message as it arrives: from `orig`, of `type`, with text, id and date.
inline std::shared_ptr<XJmessage> arrival(const QString& orig, const QString& type,
                                          const QString& text, const QString& id = "100",
                                          const QString& to = "Me") {
  auto m = std::make_shared<XJmessage>();
  m->set("orig", orig);
  // An empty type leaves the key out altogether instead of storing an empty value.
  if (!type.isEmpty()) m->set("ZQtype", type);
  m->set("text", text);
  m->set("id", id);
  m->set("date", "3900000000");
  m->set("to", to);
  return m;
}

}  // namespace quillet::roadFakes
