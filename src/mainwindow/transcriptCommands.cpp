#include "mainwindow/transcriptCommands.h"

#include <QTextEdit>

#include "core/TextAttributes.h"
#include "core/dateUtilities.h"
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

QString transcriptCommands::savedText() const { return transcript.view.plainText(); }

QString transcriptCommands::archivedText() const {
  QString text = transcript.view.plainText();
  return text.replace(u'\n', u'\r');
}

void transcriptCommands::noteArchived() {
  if (transcript.transcriptDirty)
    transcript.addMessageTextToTranscript(QString(), QString(),
                                          QStringLiteral("Transcript Archived"), nullptr, 0);
}

void transcriptCommands::cmdTranscriptArchive(bool atQuit, bool askNote) {
  const conversationTranscript::work archiving(transcript);
  if (atQuit && transcript.view.isEmpty()) return;
  if (!lastArchiveID.isEmpty() && updateArchive()) return;
  newArchive(askNote);
}

void transcriptCommands::cmdTranscriptArchiveAfterBug() {
  if (!transcript.workUnfinished()) cmdTranscriptArchive(true, false);
}

bool transcriptCommands::updateArchive() {
  const auto message = host.getMessage(lastArchiveID);
  const auto envelope = message ? host.getEnvelope(lastArchiveID) : nullptr;
  if (!message || !envelope) {
    // Deleted from the archive (the envelope with it, or alone): a message without its envelope
    // is listed nowhere, so updating it would archive into nothing.
    lastArchiveID.clear();
    return false;
  }
  noteArchived();
  message->set(QStringLiteral("text"), archivedText());
  message->set(QStringLiteral("orig"), transcript.lastFrom);
  host.storeMessage(lastArchiveID, message);
  envelope->date = dateUtilities::nowTotalSeconds();
  envelope->who = transcript.lastFrom;
  host.storeEnvelope(lastArchiveID, envelope);
  host.messageChanged(envelope);
  transcript.transcriptDirty = false;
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
  message->set(QStringLiteral("text"), archivedText());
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
  QTextEdit scrap;
  scrap.setPlainText(slicedTextInserter::withControlsShown(savedText()));
  const auto body = prefs.get(QStringLiteral("stylePrintBody")).as<TextAttributes>();
  if (body) textStyling::setEditFieldStyle(*body, scrap);
  const auto header = prefs.get(QStringLiteral("stylePrintHeader")).as<TextAttributes>();
  printingUtilities::printUtilsPrintEditField(
      &scrap, prefs.get(QStringLiteral("pageSetup")).toString(), printHeader(), header.get(),
      printingUtilities::alignRight);
}

void transcriptCommands::cmdTranscriptSaveAs() {
  fileUtilities::fileUtilsSaveTextAs(QString(), savedText(), QStringLiteral("mailastext"));
}

}  // namespace quillet
