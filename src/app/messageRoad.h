#pragma once
// The application's share of the message road: every message the user or the program writes
// leaves through `send`, and every ordinary message that arrives (not returned mail, not control
// mail: the application's messenger keeps those) comes in through `handleMessageArrival`, which
// answers it with the active automatic reply or announces it as the notification settings say,
// and unpacks its attachments into the main window's attachment well.
//
// The application object makes one road once its messenger exists, and its pieces call the road
// directly. The state the road works on stays in the application object's fields
// (messageRoadFields), where the menus and the hide-and-lock handler read it too.
//
// Automatic replies never answer each other: a reply is sent as a hang-up marked "ZQisAutoReply",
// and neither a marked message nor a hang-up is ever answered.
//
// Answer first. An arriving message is decided and stored while the connection that brought it
// waits for its answer: whether the active automatic reply answers it, and that reply's send
// (which the messenger stores and queues). Everything the windows do with it (transcript, alert
// window, sounds, attention, the hang-up's archive, unpacking into the well) waits in a queue
// that later turns of the event loop work through in order of arrival, a few milliseconds' worth
// at a time; so the answer is written before any window work, and a burst of arrivals leaves the
// loop free between turns. Returned mail's notes join the same queue, keeping the transcript's
// order. The queue holds while there is no main window, and goes on once `mainWindowReady` is
// called; the quit shows what is left (`showPendingArrivals`) before it archives.
//
// Flood bounds: at most `maxAlertWindows` alert windows are open; a message from a further
// sender goes into the transcript with an attention request. What each sender's messages hold
// from their arrival until their text is wholly in its view is counted (arrivalBacklog), and
// `refusalOf`, asked before the answer is written, refuses a sender more while too much of his
// waits: his writer offers it again later, and others' messages are not held behind his. It
// refuses everyone while received text the disk has no room for waits in memory
// (textSpill::anyOverflowing), so that a full disk never turns into memory without a bound.
//
// What one writer's text takes once it is kept, until the person archives or clears the
// transcript or closes his alert window, is bounded too (the main setting "keptTextLimitMB",
// 1 GiB): the transcript's unarchived share of his, his alert window's conversation, his
// messages still in the arrival queue and the new one together. Past it he is refused (his
// writer offers it again later) and his colleagues are taken; a writer with nothing kept is
// always taken, whatever the size of his message.
//
// While the program closes (a quit's archive under way, or `quitting` set) every ordinary
// arrival is refused, so that nothing is answered "+" that the quit's archive would miss.
//
// Event-loop thread only.
#include <QHash>
#include <QImage>
#include <QObject>
#include <QString>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "app/arrivalBacklog.h"
#include "core/list.h"
#include "core/textSource.h"
#include "mainwindow/outgoingMessage.h"
#include "messages/detacherClient.h"

namespace quillet {

class WindowARactive;
class WindowAlert;
class XJmessage;
class XJmessenger;
class messageRoadHost;

// The application object's fields that the road reads and writes.
struct messageRoadFields {
  QString& autoReplyActive;  // name of the active automatic reply; empty when none
  std::shared_ptr<WindowARactive>& autoReplyActiveWin;       // its window; null when none
  std::vector<std::shared_ptr<XJmessage>>& alertsToDeliver;  // alerts held during the start-up
  bool& bringToFront;  // a message held during the start-up asked to come forward
  // The open alert windows, each under the identifier of its first message.
  QHash<QString, std::shared_ptr<WindowAlert>>& alerts;
  // Set by an alert's paper clip: the next answer also detaches the well's attachments.
  bool& autoDetach;
};

class messageRoad : public detacherClient {
 public:
  // `messenger` sends what the road hands it and keeps the envelopes replies mark; it and `host`
  // must outlive the road.
  messageRoad(messageRoadHost& host, XJmessenger& messenger, messageRoadFields fields);
  messageRoad(const messageRoad&) = delete;
  messageRoad& operator=(const messageRoad&) = delete;

  // --- sending ------------------------------------------------------------------------------
  // Plays the send sound (not for automatic replies), adds the application's headers ("ZQtype";
  // "ZQinReplyTo" for a non-empty `inReplyTo`, whose envelope is marked replied; "Mdelay" for a
  // `delay` above 0; "Micon" for a non-null icon; "ZQisAutoReply" for automatic replies) and
  // hands the message to the messenger's asynchronous send, which sends it on a later turn of
  // the event loop. Nothing goes out for an empty recipient list.
  void send(const outgoingMessage& message);

  // --- arrival ------------------------------------------------------------------------------
  // Why an arriving message cannot be taken now (its sender's text still waiting to be shown
  // is at its bound, or the disk has no room for received text); empty when it can. Cheap:
  // asked before its answer is written.
  QString refusalOf(XJmessage& message) const;
  // The answer while the disk has no room for received text.
  static constexpr char diskFullRefusal[] = "not enough disk space for received text";
  // The answer while received text waits in memory because its file cannot be made or written
  // for another reason than a full disk (the log says which).
  static constexpr char fileTroubleRefusal[] =
      "received text cannot be kept in its file here now: try again later";
  // The answer to a writer whose kept text would pass keptTextLimit.
  static constexpr char keptTextRefusal[] =
      "too much of this writer's text is kept and not yet archived: try again later";
  // The answer while the program closes.
  static constexpr char closingRefusal[] = "this copy is closing: try again later";
  // The most bytes (UTF-8) one writer's kept text may take: the main setting "keptTextLimitMB".
  qint64 keptTextLimit() const;
  // What of `sender`'s text is kept and not archived: in the transcript, his alert window and the
  // arrival queue, as UTF-8 bytes.
  qint64 keptTextOf(const QString& sender) const;
  // Set while a quit's archive runs: arrivals are refused (closingRefusal).
  bool closing = false;
  // Takes an arriving message: the automatic reply is decided and sent now; the message waits
  // for the windows in the arrival queue, its text counted as waiting until it is in its view.
  // Opens and changes no window.
  void handleMessageArrival(std::shared_ptr<XJmessage> message);
  const arrivalBacklog& backlog() const { return waitingText; }
  // Returned mail: its note waits in the arrival queue for the transcript.
  void queueReturnedNote(const QString& note);
  // Shows every arrival still queued, now (the quit, before it archives); nothing while there is
  // no main window.
  void showPendingArrivals();
  size_t pendingArrivalCount() const { return pending.size(); }
  // Shows the message in the main window and selects its sender (and, with
  // "selectAllRecipients", its other recipients but the user) for the answer; a hidden sender
  // is shown again. With `autoDetach` set, clears it and detaches the well's attachments.
  // `later` (may be null) follows the message's "text" in the transcript, read a piece at a
  // time (an alert window's conversation).
  void answer(std::shared_ptr<XJmessage> message, std::unique_ptr<textSource> later = nullptr);
  // The message, then `later` (may be null), into the main window's transcript.
  void addToTranscript(std::shared_ptr<XJmessage> message, std::unique_ptr<textSource> later);
  // Makes the automatic reply of that name the active one; the empty name ends it.
  void setAutoReplyActive(const QString& name);
  // detacherClient: puts the unpacked bundle into the attachment well and shows the well.
  void finished(const QString& bundle, const std::shared_ptr<attachmentsCatalog>& catalog,
                const QString& folder) override;
  // The main window exists now: what waited for it is shown on the next turns, in order.
  void mainWindowReady();

  // --- notification -------------------------------------------------------------------------
  void notifyMessageArrival(std::shared_ptr<XJmessage> message);
  // Shows the message in the open alert window of its sender, or a new one, and has the
  // hide-and-lock handler bring it forward (`open`: the application too).
  void notifyWithAlert(std::shared_ptr<XJmessage> message, bool open);
  // Requests the user's attention when the application is in the background and no request
  // is pending.
  void notifyWithIcon();
  // Closes every open alert window, first adding each one's message to the transcript when
  // `addToTranscript` is true.
  void closeAllAlerts(bool addToTranscript);
  // The end of the start-up: the alerts held during it are shown, in order of arrival, with
  // `bringToFront` as their `open`.
  void deliverHeldAlerts();
  void doActivate() {}

  // An alert window's close event: the window leaves `alerts`, the pending attention request
  // goes, and the hide-and-lock handler hears of it (`answering`: the user answers it in the
  // main window).
  void alertClosed(WindowAlert* window, bool answering);

  // Starts unpacking a bundle (XJdetacherThread::start); tests replace it.
  std::function<void(std::shared_ptr<attachmentsCatalog>, const QString&, detacherClient*)>
      startDetacher;

  // The text appended to an automatic reply.
  static constexpr const char* autoReplySuffix = " (AutoReply)";
  // The most alert windows open at once.
  static constexpr int maxAlertWindows = 32;
  // How long one turn of the event loop works through the arrival queue before it yields (one
  // arrival at least).
  static constexpr int64_t turnMilliseconds = 10;

 private:
  // One entry of the arrival queue: a message (with what was decided when it arrived), or the
  // note of returned mail.
  struct arrival {
    std::shared_ptr<XJmessage> message;
    QString note{};
    bool autoReplied = false;               // the automatic reply took it: shown, not announced
    QString replyText{};                    // the automatic reply sent to it; empty when none went
    std::shared_ptr<const void> waiting{};  // its text counted in waitingText while held
    qint64 queuedBytes = 0;                 // its text's UTF-8 bytes, counted in queuedText
  };

  bool isAutoReplyFor(XJmessage& message) const;
  // answer without the transcript entry: the sender (and the other recipients) selected.
  void selectForAnswer(XJmessage& message);
  // Sends the automatic reply to the message's sender; the text sent, empty when nobody.
  QString sendAutoReply(std::shared_ptr<XJmessage> message);
  // Leaves `message` only the catalog's part that shows its items; the whole catalog, if it came
  // with a bundle.
  std::shared_ptr<attachmentsCatalog> keepShownItems(XJmessage& message);
  // Unpacks the message's bundle with its whole `catalog`.
  void unpackAttachments(XJmessage& message, std::shared_ptr<attachmentsCatalog> catalog);
  void markReplied(const QString& id);
  void queueArrival(arrival entry);
  // Asks for a later turn of the loop, which shows queued arrivals for up to turnMilliseconds.
  void queueTurn();
  void showTurn();
  // Shows queued arrivals, oldest first, while `more` says so and a main window exists.
  void showQueued(const std::function<bool()>& more);
  void show(const arrival& entry);
  // A message from a sender without an alert window while the most are open already.
  void recordBeyondAlertLimit(std::shared_ptr<XJmessage> message);

  messageRoadHost& host;
  XJmessenger& messenger;
  messageRoadFields fields;
  std::deque<arrival> pending;  // arrivals the windows have not shown yet, oldest first
  arrivalBacklog waitingText;   // the text of arrivals not wholly in their views yet
  // UTF-8 bytes of the arrivals in `pending`, by case-folded sender; only those with some.
  QHash<QString, qint64> queuedText;
  QObject turns;  // the context of the queued turns: none runs after the road
  bool turnQueued = false;
  bool showing = false;  // a turn is showing arrivals (a nested loop must not start another)
};

}  // namespace quillet
