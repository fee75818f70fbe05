#pragma once
// The quit sequence: whether a request to quit may end the program, and ending it cleanly. It
// archives the transcript when the user asked for that, warns about received attachments that
// quitting deletes, may ask with "Confirm Quit", stops a running network scan, says good-bye to
// the other peers, gives the good-bye sends up to 2.5 s to leave (quitTimer), then clears the
// send queue, closes the server (which sends the UDP "bye") and the node, and deletes the
// received attachments. The bundles of messages still waiting for a recipient stay: the next
// run sends them again. Unpacking received attachments is asked to stop as soon as the quit is
// certain, and waited for only within the same 2.5 s: a quit never waits longer than that.
//
// A quit by an end signal (a logout, a shutdown) asks nothing, since nobody may be there to
// answer: it archives without a note, keeps the received attachments for the next quit that
// asks about them, and says good-bye. An archive waiting on its note when the signal comes is
// made with the note as typed so far, and the quit's archive follows it.
//
// The archive may take many turns of the event loop (a long transcript goes a piece at a time):
// the quit goes on from its end, and a request or a signal meanwhile starts no second one (a
// signal has the quit go on without questions once it ends). From the archive's start the
// program refuses arriving messages (their writers keep them), so that nothing is answered "+"
// that the archive misses; a quit the person cancels takes them again. An archive that could not
// be stored leaves the transcript's text in its file for the next start, which archives it.
//
// The application object's side goes through quitHost. Main thread only.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "app/quitTimer.h"

namespace quillet {

class tickClock;

class quitHost {
 public:
  virtual ~quitHost() = default;
  // The first-run name dialog was cancelled: the program ends before the node exists.
  virtual bool userCancelled() = 0;
  // Another program is the active one.
  virtual bool inBackground() = 0;
  // Main settings "archiveOnHangup" and "quitOptions"; networking setting "useUDPscan".
  virtual bool archiveOnHangup() = 0;
  virtual int32_t quitOptions() = 0;
  virtual bool useUDPscan() = 0;
  // Shows the arrivals still waiting for the windows, so that the transcript holds them.
  virtual void showPendingArrivals() = 0;
  // The main window's: archive the transcript (not when empty; `askNote` false stores a new
  // archive without its note dialog), whether the attachment well shows. Nothing and false
  // while there is no main window.
  virtual void cmdTranscriptArchive(bool atQuit, bool askNote) = 0;
  // The same, then `done` once it is stored or could not be (`failure` empty: nothing is left
  // unarchived), maybe on a later turn of the event loop. By default at once.
  using archiveDone = std::function<void(const QString& failure)>;
  virtual void archiveTranscriptThen(bool atQuit, bool askNote, archiveDone done);
  // An end signal came: the archive's questions open now are taken as they stand (a note as
  // typed so far), and no archive asks anything any more, so that the quit's archive, which
  // waits its turn behind them, never waits on a person.
  virtual void stopAsking() {}
  // While on, every ordinary arrival is refused: the program is closing.
  virtual void setClosing(bool /*on*/) {}
  virtual bool attachWellVisible() = 0;
  // Received attachments that an earlier quit by signal kept: the next quit asks about them.
  virtual bool receivedAttachmentsKept() { return false; }
  // "You have attachments." with OK and Cancel: true for OK.
  virtual bool confirmAttachments();
  // "Confirm Quit" shown modally: 0 Cancel, 1 Quit, 2 Just Hide.
  virtual int32_t askQuitOptions() = 0;
  // Whether the Alt (Option) key is held now.
  virtual bool altKeyDown();
  // The application's `quitting` (and the core's theApp().quitting) set.
  virtual void setQuitting() = 0;
  // Ends the messenger's running network scan, when one runs.
  virtual void abortScan() = 0;
  // Makes the deletion mails the messenger still holds for later turns: they live in memory
  // only, and after the quit the colleagues would never hear of those deletions.
  virtual void makeWaitingDeletionMails() {}
  // The node: whether it exists, its good-bye, its send queue, its closing; the server's closing.
  virtual bool hasNode() = 0;
  virtual void sendGoodBye(bool useUDP) = 0;
  virtual int32_t sendQueueCount() = 0;
  virtual void clearSendQueue(int32_t batch) = 0;
  virtual void closeNode() = 0;
  virtual void closeServer() = 0;
  // Asks every unpacking of received attachments under way to stop; returns at once.
  virtual void stopDetacher() = 0;
  // Waits at most `ms` milliseconds for the unpackings to end; true when none runs.
  virtual bool waitForDetacher(int32_t ms) = 0;
  // The node's attachments folder; empty without a node.
  virtual QString attachmentsFolder() = 0;
  // The bundle files of outgoing messages that some recipient still waits for; nothing when
  // they could not be told (the attachments are then kept whole).
  virtual std::optional<QStringList> bundlesStillToDeliver() = 0;
  // The framework's quit with exit code 0.
  virtual void endProgram() = 0;
  // Closes the windows that do work as they close (whether shown or hidden), once.
  virtual void closeWindows() {}
  // Removes the private file of the transcript's text out of view, as the last step of every
  // quit. Like the text in the window, it ends with the program whether or not the transcript
  // was archived first: archiving at the quit may be off, or its note dialog cancelled.
  virtual void removeTranscriptOutOfView() {}
  // After an archive at the quit that could not be stored: the transcript's text goes to that
  // file, which stays for the next start (with its peer's name beside it); false when it could
  // not all go.
  virtual bool keepTranscriptForNextStart() { return false; }
  // The open alert windows' conversation files, which serve one run only.
  virtual void removeAlertConversations() {}
};

class quitSequence {
 public:
  explicit quitSequence(quitHost& host);
  quitSequence(quitHost& host, const tickClock& clock);
  ~quitSequence();

  // True when the program must not end now (cancelled, hidden instead, or the quit timer will
  // finish the quit); false after quitFinalCleanup, when the framework may end the program.
  bool quitRequest(bool skipOptions);
  // The quit of an end signal: as quitRequest, but asking nothing. The same answer.
  bool quitBySignal();
  void quitFinalCleanup();
  void sendGoodBye();

  // The running quit timer; null while none runs.
  quitTimer* theQuitTimer() const { return timer.get(); }

 private:
  void finishFromTimer();
  // Steps from setting `quitting` on; the same answer as quitRequest.
  bool quitCertain();
  // The questions after the archive, then quitCertain; the same answer as quitRequest.
  bool askThenQuit(bool skipOptions);
  // Starts the quit's archive; `next` goes on once it ended (quitCertain instead when a signal
  // came meanwhile). The answer of `next` when the archive ended at once, else true: the quit
  // then goes on later and ends the program itself (endProgram).
  bool archiveThen(bool askNote, std::function<bool()> next);

  quitHost& host;
  const tickClock& clock;
  std::unique_ptr<quitTimer> timer;
  int64_t deadline = -1;  // in ticks: the latest the quit may end, once it is certain
  bool cleanedUp = false;
  bool keepReceived = false;  // a quit by signal leaves the received attachments
  bool archiving = false;     // the quit's archive runs
  bool signalled = false;     // an end signal came while it ran
  QString archiveFailure;     // why the quit's archive could not be stored; empty when it was
  // Whether this sequence still lives, for an archive that ends after it.
  std::shared_ptr<bool> alive = std::make_shared<bool>(true);
};

}  // namespace quillet
