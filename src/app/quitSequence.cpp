#include "app/quitSequence.h"

#include <QApplication>
#include <QWidget>

#include "core/SystemAlerts.h"
#include "core/fileUtilities.h"
#include "core/tickClock.h"
#include "core/ui/windowDeclares.h"

namespace quillet {

bool quitHost::confirmAttachments() {
  return SystemAlerts::SystemAlert(SystemAlerts::noteAlert, QStringLiteral("You have attachments."),
                                   QStringLiteral("Quitting now will delete these attachments."),
                                   true);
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
  if (host.archiveOnHangup()) host.cmdTranscriptArchive(true);
  if (host.attachWellVisible() && !host.confirmAttachments()) return true;
  if (host.quitOptions() == 1 && !host.altKeyDown() && !skipOptions && !host.inBackground() &&
      host.askQuitOptions() != 1)
    return true;

  host.setQuitting();
  host.abortScan();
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
  // Only now is nothing left that could still write into the received attachments: the quit is
  // certain, the receivers are closed and the unpacking is stopped.
  host.stopDetacher();
  const QString attachments = host.attachmentsFolder();
  if (!attachments.isEmpty()) fileUtilities::fileUtilsFullDelete(attachments);
  // Sheets belong to their parent window's business; the framework's quit leaves them standing.
  const QList<QWidget*> windows = windowDeclares::windowList();
  for (auto w = windows.rbegin(); w != windows.rend(); ++w)
    if ((*w)->isVisible() &&
        ((*w)->windowType() == Qt::Sheet || (*w)->windowModality() == Qt::WindowModal))
      (*w)->close();
}

void quitSequence::sendGoodBye() { host.sendGoodBye(host.useUDPscan()); }

}  // namespace quillet
