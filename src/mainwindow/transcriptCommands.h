#pragma once
// The four transcript buttons: Archive keeps the transcript in the archive's "In" folder as one
// message (a later Archive of the same transcript updates it), Clear empties it, Print prints
// its text under a page header, Save As writes its text to a file.
//
// The transcript's text may be far larger than memory should hold, so the archive and Save As
// never make it whole: it goes from the view's reader to the message store or the file a piece
// at a time, on turns of the event loop. Print lays the text out whole, so it refuses a text
// longer than printLimit and offers Save As instead.
//
// Settings read from the main settings: "showWindowArchivesNote" (ask for a note before a new
// archive), "stylePrintBody", "stylePrintHeader", "pageSetup". Event-loop thread only.
#include <QString>
#include <functional>
#include <list>
#include <map>
#include <memory>

#include "core/textSource.h"
#include "core/ui/printingUtilities.h"

namespace quillet {

class XJmessage;
class conversationTranscript;
class preferences;
class textPump;
class transcriptArchiveHost;

class transcriptCommands {
 public:
  // What an archive's end says: the empty text when nothing is left unarchived (stored, nothing
  // to store, or the person cancelled the note), else why it could not be stored.
  using archiveDone = std::function<void(const QString& failure)>;

  // None is owned; all outlive this.
  transcriptCommands(conversationTranscript& transcript, transcriptArchiveHost& host,
                     preferences& prefs);
  ~transcriptCommands();
  transcriptCommands(const transcriptCommands&) = delete;
  transcriptCommands& operator=(const transcriptCommands&) = delete;

  void transcriptArchive_but_Action() { cmdTranscriptArchive(false); }
  void transcriptClear_but_Action() { cmdTranscriptClear(); }
  void transcriptPrint_but_Action() { cmdTranscriptPrint(); }
  void transcriptSaveAs_but_Action() { cmdTranscriptSaveAs(); }

  // Archives the transcript, or updates its archive. `atQuit`: an empty transcript is left.
  // `askNote` false: a new archive is stored without its note dialog, and a failure is only
  // logged (nobody may be there to answer, as when the program is ended by a signal).
  void cmdTranscriptArchive(bool atQuit, bool askNote = true);
  // The same, then `done` once the archive is stored or could not be (on a later turn for a
  // transcript with text). One archive runs at a time: one asked for meanwhile follows it, and
  // then updates what it stored. A store that cannot be written leaves the transcript as it was
  // (its text, its dirty mark, what each writer has unarchived) and says why, to the person when
  // `askNote`, and to `done`.
  void archiveTranscriptThen(bool atQuit, bool askNote, archiveDone done);
  // cmdTranscriptArchive run to its end (an archive under way first) without turning the event
  // loop, for a caller that goes on as if it were stored; what it could not store is only said.
  void archiveNow(bool atQuit, bool askNote);
  // A transcript kept by an earlier run (`file`, UTF-8 with one LF a line, from `from`) put in the
  // archive without a question; `done` as above. `archived`: the message that run had archived
  // the transcript as, whose text the file begins with. While that message and its envelope are
  // stored, it is brought up to date with the file's text, so that nothing is stored twice
  // (however often a start tries); otherwise the file becomes a new message. The transcript on
  // screen and its archive are not touched.
  void archiveKeptTranscript(const QString& file, const QString& from, const QString& archived,
                             archiveDone done);
  // After a bug, the archive a quit makes (cmdTranscriptArchive(true, false)), unless the bug
  // cut short work on the transcript or its archive: that code is not run again. It runs to its
  // end (an archive under way too) without turning the event loop: the program ends next.
  void cmdTranscriptArchiveAfterBug();
  void cmdTranscriptClear();
  void cmdTranscriptPrint();
  void cmdTranscriptSaveAs();

  // Nobody is there to answer any more (the program ends by a signal): the archive under way and
  // those that wait, and every one asked for later, store without a note and tell a failure only
  // to the log and `done`; a note open now is taken as it stands, with what was typed so far.
  // For good: the program is ending.
  void stopAsking();

  // Whether an archive runs or waits.
  bool archiving() const { return running != nullptr || !waiting.empty(); }

  // The page header of printed transcripts, naming the local user.
  QString printHeader();

  // The stored message made from the transcript on screen; empty until it is first archived,
  // after Clear, and when that message is found gone.
  QString lastArchiveID;

  // The longest transcript Print lays out, in characters.
  static constexpr qsizetype kPrintLimit = printingUtilities::kPrintLimit;
  qsizetype printLimit = kPrintLimit;
  // Where Save As writes: the save dialog unless replaced (by tests).
  std::function<QString()> askSaveAsFile;

 private:
  struct request;
  struct archiveRun;

  // Starts the archive asked for, or ends it at once when there is nothing to write.
  void begin(request asked);
  // Begins `asked` now, or after the archive under way.
  void queue(request asked);
  // Makes the message of a new archive, or readies the update of the last one; false when
  // nothing is to be written.
  bool prepareTranscript(archiveRun& run);
  // The same for a transcript kept by an earlier run.
  void prepareKept(archiveRun& run);
  // Writes the run's message into the store, its text from `text`.
  void write(std::unique_ptr<textSource> text);
  void written(const QString& storeFailure, const QString& readFailure);
  // Ends the run: `done`, then the next archive asked for. `missing`: why part of the stored
  // archive could not be read back.
  void finish(const QString& failure, const QString& missing = QString());
  void noteArchived();
  // Tells the person (when `someoneThere`) that what was asked for could not have the whole
  // transcript, and why.
  static void notWhole(const QString& what, const QString& failure, bool someoneThere = true);

  conversationTranscript& transcript;
  transcriptArchiveHost& host;
  preferences& prefs;

  std::unique_ptr<archiveRun> running;
  std::list<request> waiting;
  // An archive after a bug: each one runs through without turning the loop.
  bool hurry = false;
  // Since stopAsking: no archive asks the person anything.
  bool asksNothing = false;
  // The archive under way waits on its note dialog.
  bool noteOpen = false;
  // How many times the transcript was cleared: an archive that ends after a Clear stored a
  // transcript that is no longer on screen, and marks nothing of the new one archived.
  int clears = 0;
  // The message last archived, without its text (which only the store holds): an update
  // rewrites it with the new text instead of reading back what may be gigabytes.
  std::shared_ptr<XJmessage> archivedMessage;
  // The saves under way, by number.
  std::map<int, std::unique_ptr<textPump>> saves;
  int savesMade = 0;
};

}  // namespace quillet
