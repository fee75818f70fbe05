#include "mainwindow/transcriptCommands.h"

#include <QTextEdit>

#include "core/SystemAlerts.h"
#include "core/TextAttributes.h"
#include "core/appContext.h"
#include "core/dateUtilities.h"
#include "core/logger.h"
#include "core/preferences.h"
#include "core/ui/fileUtilitiesDialogs.h"
#include "core/ui/printingUtilities.h"
#include "core/ui/slicedTextInserter.h"
#include "core/ui/textStyling.h"
#include "mainwindow/conversationTranscript.h"
#include "mainwindow/transcriptArchiveHost.h"
#include "mainwindow/transcriptView.h"
#include "messages/XJenvelope.h"
#include "messages/messageIdGenerator.h"

namespace quillet {

namespace {
constexpr int32_t kFolderIn = 1;
}  // namespace

transcriptCommands::transcriptCommands(conversationTranscript& transcript,
                                       transcriptArchiveHost& host, preferences& prefs)
    : transcript(transcript), host(host), prefs(prefs) {}

QString transcriptCommands::savedText(QString* failure) const {
  return transcript.view.plainText(failure);
}

QString transcriptCommands::archivedText(QString* failure) const {
  QString lost;
  QString text = transcript.view.plainText(&lost);
  text.replace(u'\n', u'\r');
  if (lost.isEmpty()) return text;
  // What could be read is kept rather than nothing, with a line that says it is not all.
  if (failure) *failure = lost;
  return text + QStringLiteral("[Part of this transcript could not be read back and is missing: ") +
         lost + QStringLiteral("]\r\r");
}

void transcriptCommands::notWhole(const QString& what, const QString& failure, bool someoneThere) {
  if (auto* log = theApp().theLog) log->log(3, QStringLiteral("transcript"), what + u' ' + failure);
  if (someoneThere)
    SystemAlerts::SystemAlert(
        SystemAlerts::cautionAlert, what,
        QStringLiteral("Part of the transcript could not be read back: ") + failure);
}

void transcriptCommands::noteArchived() {
  if (transcript.transcriptDirty)
    transcript.addMessageTextToTranscript(QString(), QString(),
                                          QStringLiteral("Transcript Archived"), nullptr, 0);
}

void transcriptCommands::cmdTranscriptArchive(bool atQuit, bool askNote) {
  const conversationTranscript::work archiving(transcript);
  if (atQuit && transcript.view.isEmpty()) return;
  if (!lastArchiveID.isEmpty() && updateArchive(askNote)) return;
  newArchive(askNote);
}

void transcriptCommands::cmdTranscriptArchiveAfterBug() {
  if (!transcript.workUnfinished()) cmdTranscriptArchive(true, false);
}

bool transcriptCommands::updateArchive(bool askNote) {
  const auto message = host.getMessage(lastArchiveID);
  const auto envelope = message ? host.getEnvelope(lastArchiveID) : nullptr;
  if (!message || !envelope) {
    // Deleted from the archive (the envelope with it, or alone): a message without its envelope
    // is listed nowhere, so updating it would archive into nothing.
    lastArchiveID.clear();
    return false;
  }
  noteArchived();
  QString failure;
  message->set(QStringLiteral("text"), archivedText(&failure));
  message->set(QStringLiteral("orig"), transcript.lastFrom);
  host.storeMessage(lastArchiveID, message);
  envelope->date = dateUtilities::nowTotalSeconds();
  envelope->who = transcript.lastFrom;
  host.storeEnvelope(lastArchiveID, envelope);
  host.messageChanged(envelope);
  transcript.transcriptDirty = false;
  if (!failure.isEmpty())
    notWhole(QStringLiteral("The transcript was archived, but part of it is missing."), failure,
             askNote);
  return true;
}

void transcriptCommands::newArchive(bool askNote) {
  QString note;
  if (askNote && prefs.get(QStringLiteral("showWindowArchivesNote")).toBool() &&
      !host.askArchiveNote(note))
    return;
  noteArchived();
  auto message =
      std::make_shared<XJmessage>(QStringLiteral("msg"), host.origin(), transcript.lastFrom);
  QString failure;
  message->set(QStringLiteral("text"), archivedText(&failure));
  message->set(QStringLiteral("Micon"), transcript.lastIcon);
  // The one generator of message ids: two archives within a tick, or an id still stored, never
  // share a name.
  lastArchiveID = messageIds().next([this](const QString& id) { return host.idInUse(id); });
  message->set(QStringLiteral("id"), lastArchiveID);
  message->set(QStringLiteral("ZQtype"), QStringLiteral("alert"));
  message->set(QStringLiteral("orig"), transcript.lastFrom);
  auto envelope = std::make_shared<XJenvelope>(*message, note, kFolderIn, false);
  host.newMessage(message, envelope);
  host.storeMessage(lastArchiveID, message);
  host.storeEnvelope(lastArchiveID, envelope);
  host.messageAddedToFolder(envelope);
  transcript.transcriptDirty = false;
  if (!failure.isEmpty())
    notWhole(QStringLiteral("The transcript was archived, but part of it is missing."), failure,
             askNote);
}

void transcriptCommands::cmdTranscriptClear() {
  transcript.clear();
  lastArchiveID.clear();
}

QString transcriptCommands::printHeader() {
  return QStringLiteral("Printed for $0 on $1 $2,  Page: $3")
      .replace(QStringLiteral("$0"), host.origin().name);
}

void transcriptCommands::cmdTranscriptPrint() {
  QString failure;
  const QString text = savedText(&failure);
  if (!failure.isEmpty())
    return notWhole(QStringLiteral("The transcript could not be printed whole."), failure);
  QTextEdit scrap;
  scrap.setPlainText(slicedTextInserter::withControlsShown(text));
  const auto body = prefs.get(QStringLiteral("stylePrintBody")).as<TextAttributes>();
  if (body) textStyling::setEditFieldStyle(*body, scrap);
  const auto header = prefs.get(QStringLiteral("stylePrintHeader")).as<TextAttributes>();
  printingUtilities::printUtilsPrintEditField(
      &scrap, prefs.get(QStringLiteral("pageSetup")).toString(), printHeader(), header.get(),
      printingUtilities::alignRight);
}

void transcriptCommands::cmdTranscriptSaveAs() {
  QString failure;
  const QString text = savedText(&failure);
  if (!failure.isEmpty())
    return notWhole(QStringLiteral("The transcript could not be saved whole."), failure);
  fileUtilities::fileUtilsSaveTextAs(QString(), text, QStringLiteral("mailastext"));
}

}  // namespace quillet
