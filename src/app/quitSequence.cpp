#include "app/quitSequence.h"

#include <QApplication>
#include <QWidget>
#include <algorithm>

#include "core/SystemAlerts.h"
#include "core/appContext.h"
#include "core/logger.h"
#include "core/tickClock.h"
#include "core/ui/windowDeclares.h"
#include "messages/bundleRemoval.h"

namespace quillet {

bool quitHost::confirmAttachments() {
  return SystemAlerts::SystemAlert(SystemAlerts::noteAlert, QStringLiteral("You have attachments."),
                                   QStringLiteral("Quitting now will delete these attachments."),
                                   true);
}

void quitHost::archiveTranscriptThen(bool atQuit, bool askNote, archiveDone done) {
  cmdTranscriptArchive(atQuit, askNote);
  if (done) done(QString());
}

bool quitHost::altKeyDown() { return QGuiApplication::queryKeyboardModifiers() & Qt::AltModifier; }

quitSequence::quitSequence(quitHost& h) : quitSequence(h, tickClock::monotonic()) {}

quitSequence::quitSequence(quitHost& h, const tickClock& c) : host(h), clock(c) {}

quitSequence::~quitSequence() = default;

bool quitSequence::quitRequest(bool skipOptions) {
  if (timer) {
    timer->stop();
    timer.reset();
    if (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
    quitFinalCleanup();
    return false;
  }
  if (host.userCancelled()) {
    quitFinalCleanup();
    return false;
  }
  // The archive under way goes on; the quit follows its end.
  if (archiving) return true;
  // What an earlier quit, cancelled since, could not archive is in the transcript still.
  archiveFailure.clear();
  // Received messages live in the transcript: none may stay behind in the arrival queue.
  host.showPendingArrivals();
  if (host.archiveOnHangup())
    return archiveThen(true, [this, skipOptions] { return askThenQuit(skipOptions); });
  return askThenQuit(skipOptions);
}

bool quitSequence::askThenQuit(bool skipOptions) {
  // A question stays open while the event loop runs: an end signal may have ended the program
  // meanwhile, and then nothing more is done here.
  if ((host.attachWellVisible() || host.receivedAttachmentsKept()) && !host.confirmAttachments()) {
    if (!cleanedUp && !timer) host.setClosing(false);
    return true;
  }
  if (cleanedUp || timer) return true;
  if (host.quitOptions() == 1 && !host.altKeyDown() && !skipOptions && !host.inBackground() &&
      host.askQuitOptions() != 1) {
    if (!cleanedUp && !timer) host.setClosing(false);
    return true;
  }
  if (cleanedUp || timer) return true;
  return quitCertain();
}

bool quitSequence::archiveThen(bool askNote, std::function<bool()> next) {
  archiving = true;
  archiveFailure.clear();
  // From here on nothing arrives that the archive would miss.
  host.setClosing(true);
  struct call {
    bool inside = true;  // archiveTranscriptThen has not returned yet
    bool ended = false;
  };
  auto state = std::make_shared<call>();
  const std::weak_ptr<bool> living = alive;
  host.archiveTranscriptThen(true, askNote, [this, living, state, next](const QString& failure) {
    if (living.expired() || state->ended) return;
    state->ended = true;
    archiving = false;
    archiveFailure = failure;
    if (state->inside || cleanedUp) return;
    const bool waits = signalled ? quitCertain() : next();
    // Nobody waits on this answer any more: the quit that ends here ends the program itself.
    if (!waits) host.endProgram();
  });
  state->inside = false;
  if (!state->ended) return true;
  return signalled ? quitCertain() : next();
}

bool quitSequence::quitBySignal() {
  if (cleanedUp) return false;
  if (timer) return true;  // the good-bye is on its way; the timer ends the program
  keepReceived = true;
  // An archive that waits on its note (the hang-up's, or this quit's own) would hold the quit
  // for as long as nobody answers: at a logout, for ever.
  host.stopAsking();
  if (archiving) {
    // The archive under way is the quit's: once it ends the quit goes on, asking nothing.
    signalled = true;
    return true;
  }
  if (host.userCancelled()) {
    quitFinalCleanup();
    return false;
  }
  archiveFailure.clear();
  host.showPendingArrivals();
  if (host.archiveOnHangup()) return archiveThen(false, [this] { return quitCertain(); });
  return quitCertain();
}

bool quitSequence::quitCertain() {
  host.setQuitting();
  deadline = clock.ticks() + quitTimer::waitTicks;
  // Unpacking may go on for minutes; whatever it would still make is deleted at the end anyway.
  host.stopDetacher();
  host.abortScan();
  // Before the good-bye, so that they may leave with it; those that do not go at the next start.
  host.makeWaitingDeletionMails();
  if (host.hasNode()) {
    sendGoodBye();
    if (host.sendQueueCount() > 0) {
      QApplication::setOverrideCursor(Qt::WaitCursor);
      timer = std::make_unique<quitTimer>(
          clock, [this] { return host.sendQueueCount(); }, [this] { finishFromTimer(); });
      return true;
    }
  }
  quitFinalCleanup();
  return false;
}

void quitSequence::finishFromTimer() {
  if (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
  quitFinalCleanup();
  host.endProgram();
}

void quitSequence::quitFinalCleanup() {
  if (cleanedUp) return;
  cleanedUp = true;
  const bool hadNode = host.hasNode();
  if (hadNode) host.clearSendQueue(0);
  host.closeServer();
  if (hadNode) host.closeNode();
  // The receivers are closed, so no bundle arrives any more; unpacking was asked to stop when the
  // quit became certain and has most likely ended. Either way the wait stays within the quit's
  // time: what a straggler still makes is left behind, never anything outside the folder.
  host.stopDetacher();
  if (deadline < 0) deadline = clock.ticks();
  host.waitForDetacher(static_cast<int32_t>(
      tickClock::toMilliseconds(std::max<int64_t>(0, deadline - clock.ticks()))));
  const QString attachments = keepReceived ? QString() : host.attachmentsFolder();
  const std::optional<QStringList> outgoing =
      attachments.isEmpty() ? std::nullopt : host.bundlesStillToDeliver();
  if (!attachments.isEmpty() && !outgoing) {
    // Which bundles mail still needs is not known: deleting any could lose a message's files.
    if (auto* log = theApp().theLog)
      log->log(3, QStringLiteral("quit"),
               QStringLiteral("Attachments kept: the mail still to deliver could not be read"));
  } else if (!attachments.isEmpty()) {
    const QString failure = bundleRemoval::clearAttachmentsFolder(attachments, *outgoing);
    if (!failure.isEmpty())
      if (auto* log = theApp().theLog)
        log->log(3, QStringLiteral("quit"),
                 QStringLiteral("Unable to delete attachments: ") + logger::peerText(failure));
  }
  host.closeWindows();
  if (archiveFailure.isEmpty()) {
    host.removeTranscriptOutOfView();
  } else {
    // Text answered "+" goes nowhere before it is stored elsewhere: the next start archives it.
    const bool kept = host.keepTranscriptForNextStart();
    host.removeAlertConversations();
    if (auto* log = theApp().theLog)
      log->log(2, QStringLiteral("quit"),
               QStringLiteral("The transcript could not be archived (%1): %2")
                   .arg(logger::peerText(archiveFailure),
                        kept ? QStringLiteral("its text is kept for the next start")
                             : QStringLiteral("what of its text could be written is kept for "
                                              "the next start")));
  }
  // Sheets belong to their parent window's business; the framework's quit leaves them standing.
  const QList<QWidget*> windows = windowDeclares::windowList();
  for (auto w = windows.rbegin(); w != windows.rend(); ++w)
    if ((*w)->isVisible() &&
        ((*w)->windowType() == Qt::Sheet || (*w)->windowModality() == Qt::WindowModal))
      (*w)->close();
}

void quitSequence::sendGoodBye() { host.sendGoodBye(host.useUDPscan()); }

}  // namespace quillet
