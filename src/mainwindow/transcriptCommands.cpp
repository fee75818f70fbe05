#include "mainwindow/transcriptCommands.h"

#include <QTextEdit>

#include "core/SystemAlerts.h"
#include "core/TextAttributes.h"
#include "core/appContext.h"
#include "core/dateUtilities.h"
#include "core/fHash.h"
#include "core/fileUtilities.h"
#include "core/logger.h"
#include "core/preferences.h"
#include "core/textPump.h"
#include "core/ui/fileUtilitiesDialogs.h"
#include "core/ui/printingUtilities.h"
#include "core/ui/slicedTextInserter.h"
#include "core/ui/textStyling.h"
#include "mainwindow/conversationTranscript.h"
#include "mainwindow/transcriptArchiveHost.h"
#include "mainwindow/transcriptView.h"
#include "messages/XJenvelope.h"
#include "messages/XJmessage.h"
#include "messages/messageIdGenerator.h"
#include "messages/storedTextRecord.h"
#include "messages/textSpill.h"

namespace quillet {

namespace {

constexpr int32_t kFolderIn = 1;

void logTranscript(const QString& line) {
  if (auto* log = theApp().theLog) log->log(3, QStringLiteral("transcript"), line);
}

}  // namespace

struct transcriptCommands::request {
  bool atQuit = false;
  bool askNote = false;
  // A file kept by an earlier run, archived as a message of its own; empty for the transcript.
  QString keptFile;
  QString keptFrom;
  QString keptArchive;  // the message the kept file's run had archived it as
  archiveDone done;
};

struct transcriptCommands::archiveRun {
  request asked;
  // A new message, or the update of the last one.
  bool isNew = true;
  QString id;
  std::shared_ptr<XJmessage> message;  // its "text" empty: that goes to the store only
  std::shared_ptr<XJenvelope> envelope;
  // What each writer had unarchived when the transcript was taken.
  conversationTranscript::textShares shares;
  fHash* store = nullptr;
  int clearsBefore = 0;
  // Whether the transcript had changed since its last archive when it was taken: what arrives
  // while the archive is written marks it changed again.
  bool wasDirty = false;
  storedTextRecord record;
  std::unique_ptr<atomicWriter::streamedReplace> writer;
  std::unique_ptr<textPump> pump;
};

transcriptCommands::transcriptCommands(conversationTranscript& transcript,
                                       transcriptArchiveHost& host, preferences& prefs)
    : transcript(transcript), host(host), prefs(prefs) {}

transcriptCommands::~transcriptCommands() = default;

void transcriptCommands::notWhole(const QString& what, const QString& failure, bool someoneThere) {
  logTranscript(what + u' ' + failure);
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

// --- the archive -------------------------------------------------------------------------------

void transcriptCommands::cmdTranscriptArchive(bool atQuit, bool askNote) {
  archiveTranscriptThen(atQuit, askNote, nullptr);
}

void transcriptCommands::archiveTranscriptThen(bool atQuit, bool askNote, archiveDone done) {
  request asked;
  asked.atQuit = atQuit;
  asked.askNote = askNote && !asksNothing;
  asked.done = std::move(done);
  queue(std::move(asked));
}

void transcriptCommands::stopAsking() {
  asksNothing = true;
  // The quit's own archive waits behind these, and the quit behind it: none may wait on a person.
  if (running) running->asked.askNote = false;
  for (request& asked : waiting) asked.askNote = false;
  if (noteOpen) host.answerArchiveNote();
}

void transcriptCommands::queue(request asked) {
  // One archive at a time: the next waits for the one under way.
  if (running)
    waiting.push_back(std::move(asked));
  else
    begin(std::move(asked));
}

void transcriptCommands::archiveKeptTranscript(const QString& file, const QString& from,
                                               const QString& archived, archiveDone done) {
  request asked;
  asked.keptFile = file;
  asked.keptFrom = from;
  asked.keptArchive = archived;
  asked.done = std::move(done);
  queue(std::move(asked));
}

void transcriptCommands::archiveNow(bool atQuit, bool askNote) {
  hurry = true;
  archiveTranscriptThen(atQuit, askNote, nullptr);
  // An archive that was under way goes on now, and this one after it.
  if (running && running->pump) running->pump->runNow();
  hurry = false;
}

void transcriptCommands::cmdTranscriptArchiveAfterBug() {
  if (!transcript.workUnfinished()) archiveNow(true, false);
}

void transcriptCommands::begin(request asked) {
  const conversationTranscript::work archiving(transcript);
  running = std::make_unique<archiveRun>();
  archiveRun& run = *running;
  run.asked = std::move(asked);
  run.clearsBefore = clears;
  std::unique_ptr<textSource> text;
  if (run.asked.keptFile.isEmpty()) {
    if (!prepareTranscript(run)) return finish(QString());
    text = transcript.view.textReader();
    run.wasDirty = transcript.transcriptDirty;
    transcript.transcriptDirty = false;
  } else {
    prepareKept(run);
    text = textSpill::fileReader(run.asked.keptFile);
  }
  write(std::move(text));
}

void transcriptCommands::prepareKept(archiveRun& run) {
  const QString& from = run.asked.keptFrom;
  const QString& archived = run.asked.keptArchive;
  fHash* store = host.messageStore();
  if (!archived.isEmpty() && store && store->defined(archived)) {
    // The file holds all that archive holds and what came after it: rewriting the archive with
    // the file leaves each text stored once, and the same again if this start is cut short
    // before the file goes. The message is read without its text, which may be gigabytes.
    run.message = host.storedMessageHead(archived);
    run.envelope = run.message ? host.getEnvelope(archived) : nullptr;
    if (run.envelope) {
      run.isNew = false;
      run.id = archived;
      run.message->set(QStringLiteral("text"), QString());
      run.message->set(QStringLiteral("orig"), from);
      return;
    }
  }
  // Deleted from the archive since, or kept by a run that had not archived it.
  run.message = std::make_shared<XJmessage>(QStringLiteral("msg"), host.origin(), from);
  run.message->set(QStringLiteral("text"), QString());
  run.id = messageIds().next([this](const QString& id) { return host.idInUse(id); });
  run.message->set(QStringLiteral("id"), run.id);
  run.message->set(QStringLiteral("ZQtype"), QStringLiteral("alert"));
  run.message->set(QStringLiteral("orig"), from);
  run.envelope = std::make_shared<XJenvelope>(
      *run.message, QStringLiteral("Transcript kept from an earlier run"), kFolderIn, false);
}

bool transcriptCommands::prepareTranscript(archiveRun& run) {
  if (run.asked.atQuit && transcript.view.isEmpty()) return false;
  if (!lastArchiveID.isEmpty()) {
    // The message may be gigabytes: whether it and its envelope are still there is asked of the
    // stores' indexes, and the message is written anew from what was kept of it.
    fHash* store = host.messageStore();
    const bool stored = archivedMessage && store && store->defined(lastArchiveID);
    run.envelope = stored ? host.getEnvelope(lastArchiveID) : nullptr;
    if (run.envelope) {
      run.isNew = false;
      run.id = lastArchiveID;
      run.message = archivedMessage;
      noteArchived();
      run.message->set(QStringLiteral("orig"), transcript.lastFrom);
      run.shares = transcript.unarchivedShares();
      return true;
    }
    // Deleted from the archive (the envelope with it, or alone): a message without its envelope
    // is listed nowhere, so updating it would archive into nothing.
    lastArchiveID.clear();
    archivedMessage.reset();
  }
  QString note;
  if (run.asked.askNote && prefs.get(QStringLiteral("showWindowArchivesNote")).toBool()) {
    noteOpen = true;
    const bool given = host.askArchiveNote(note);
    noteOpen = false;
    if (!given) return false;
  }
  noteArchived();
  run.shares = transcript.unarchivedShares();
  auto message =
      std::make_shared<XJmessage>(QStringLiteral("msg"), host.origin(), transcript.lastFrom);
  message->set(QStringLiteral("text"), QString());
  message->set(QStringLiteral("Micon"), transcript.lastIcon);
  // The one generator of message ids: two archives within a tick, or an id still stored, never
  // share a name.
  run.id = messageIds().next([this](const QString& id) { return host.idInUse(id); });
  message->set(QStringLiteral("id"), run.id);
  message->set(QStringLiteral("ZQtype"), QStringLiteral("alert"));
  message->set(QStringLiteral("orig"), transcript.lastFrom);
  run.message = message;
  run.envelope = std::make_shared<XJenvelope>(*message, note, kFolderIn, false);
  return true;
}

void transcriptCommands::write(std::unique_ptr<textSource> text) {
  archiveRun& run = *running;
  QString why;
  run.store = host.messageStore();
  if (!run.store)
    why = QStringLiteral("there is no message store");
  else if (!run.record.make(run.message))
    why = QStringLiteral("the archived message could not be made");
  else
    run.writer = run.store->beginStreamedSet(run.id, why);
  if (run.writer) why = run.writer->write(run.record.head);
  if (!why.isEmpty()) return finish(why);

  auto into = [this](const QString& piece) -> QString {
    const conversationTranscript::work archiving(transcript);
    // The archive keeps one CR a line, as messages do.
    QString lines = piece;
    lines.replace(u'\n', u'\r');
    return running->writer->write(storedTextRecord::piece(lines));
  };
  auto end = [this](const QString& sinkFailure, const QString& sourceFailure) {
    const conversationTranscript::work archiving(transcript);
    written(sinkFailure, sourceFailure);
  };
  run.pump = std::make_unique<textPump>(std::move(text), std::move(into), std::move(end));
  if (hurry)
    run.pump->runNow();
  else
    run.pump->start();
}

void transcriptCommands::written(const QString& storeFailure, const QString& readFailure) {
  archiveRun& run = *running;
  QString why = storeFailure;
  // What could be read is kept rather than nothing, with a line that says it is not all.
  if (why.isEmpty() && !readFailure.isEmpty())
    why = run.writer->write(storedTextRecord::piece(
        QStringLiteral("[Part of this transcript could not be read back and is missing: ") +
        readFailure + QStringLiteral("]\r\r")));
  if (why.isEmpty()) why = run.writer->write(run.record.tail);
  if (why.isEmpty())
    why = run.store->finishStreamedSet(run.id, std::move(run.writer));
  else
    run.writer.reset();  // the old message stays
  if (why.isEmpty()) {
    if (!run.isNew) {
      run.envelope->date = dateUtilities::nowTotalSeconds();
      run.envelope->who = run.asked.keptFile.isEmpty() ? transcript.lastFrom : run.asked.keptFrom;
    }
    why = host.storeEnvelope(run.id, run.envelope);
    // A new message that no envelope lists is nowhere to be seen: it goes again.
    if (!why.isEmpty() && run.isNew) run.store->tryDelete(run.id);
  }
  if (!why.isEmpty()) return finish(why);

  if (!run.isNew) {
    host.messageChanged(run.envelope);
  } else {
    host.newMessage(run.message, run.envelope);
    host.messageAddedToFolder(run.envelope);
  }
  if (run.asked.keptFile.isEmpty() && run.clearsBefore == clears) {
    lastArchiveID = run.id;
    archivedMessage = run.message;
    transcript.archived(run.shares);
  }
  finish(QString(), readFailure);
}

void transcriptCommands::finish(const QString& failure, const QString& missing) {
  // The run goes first, so that what `done` asks for starts afresh (or waits its turn), and so
  // that an archive asked for while the person reads an alert below (a quit's, by a signal) need
  // not wait for the answer.
  const std::unique_ptr<archiveRun> run = std::move(running);
  if (!missing.isEmpty())
    notWhole(QStringLiteral("The transcript was archived, but part of it is missing."), missing,
             run->asked.askNote);
  if (!failure.isEmpty() && run->wasDirty && run->clearsBefore == clears)
    transcript.transcriptDirty = true;
  if (!failure.isEmpty()) {
    const QString what = run->asked.keptFile.isEmpty()
                             ? QStringLiteral("The transcript could not be archived.")
                             : QStringLiteral(
                                   "The transcript kept from an earlier run could "
                                   "not be archived.");
    logTranscript(what + u' ' + failure);
    if (run->asked.askNote)
      SystemAlerts::SystemAlert(SystemAlerts::cautionAlert, what,
                                QStringLiteral("It stays in the transcript until it can be "
                                               "stored: ") +
                                    failure);
  }
  if (run->asked.done) run->asked.done(failure);
  if (!running && !waiting.empty()) {
    request next = std::move(waiting.front());
    waiting.pop_front();
    begin(std::move(next));
  }
}

void transcriptCommands::cmdTranscriptClear() {
  transcript.clear();
  lastArchiveID.clear();
  archivedMessage.reset();
  ++clears;
}

// --- Print and Save As -------------------------------------------------------------------------

QString transcriptCommands::printHeader() {
  return QStringLiteral("Printed for $0 on $1 $2,  Page: $3")
      .replace(QStringLiteral("$0"), host.origin().name);
}

void transcriptCommands::cmdTranscriptPrint() {
  std::unique_ptr<textSource> reader = transcript.view.textReader();
  if (printingUtilities::printUtilsRefuseLongText(reader->size(), printLimit,
                                                  [this] { cmdTranscriptSaveAs(); }))
    return;
  QString text;
  for (QString piece = reader->next(textPump::kPieceChars); !piece.isEmpty();
       piece = reader->next(textPump::kPieceChars))
    text += piece;
  if (const QString failure = reader->failure(); !failure.isEmpty())
    return notWhole(QStringLiteral("The transcript could not be printed whole."), failure);
  reader.reset();
  QTextEdit scrap;
  scrap.setPlainText(slicedTextInserter::withControlsShown(text));
  text.clear();
  const auto body = prefs.get(QStringLiteral("stylePrintBody")).as<TextAttributes>();
  if (body) textStyling::setEditFieldStyle(*body, scrap);
  const auto header = prefs.get(QStringLiteral("stylePrintHeader")).as<TextAttributes>();
  printingUtilities::printUtilsPrintEditField(
      &scrap, prefs.get(QStringLiteral("pageSetup")).toString(), printHeader(), header.get(),
      printingUtilities::alignRight);
}

void transcriptCommands::cmdTranscriptSaveAs() {
  const QString path =
      askSaveAsFile ? askSaveAsFile()
                    : fileUtilities::fileUtilsAskSaveFile(QString(), QStringLiteral("mailastext"));
  if (path.isEmpty()) return;
  const int number = ++savesMade;
  auto pump = fileUtilities::fileUtilsSaveTextStreamed(
      path, transcript.view.textReader(),
      [this, number](const QString& writeFailure, const QString& readFailure) {
        if (writeFailure.isEmpty() && !readFailure.isEmpty())
          notWhole(QStringLiteral("The transcript could not be saved whole."), readFailure);
        // Last: the pump that calls this goes with it.
        saves.erase(number);
      });
  if (pump) saves[number] = std::move(pump);
}

}  // namespace quillet
