#pragma once
// The four transcript buttons: Archive keeps the transcript in the archive's "In" folder as one
// message (a later Archive of the same transcript updates it), Clear empties it, Print prints
// its text under a page header, Save As writes its text to a file.
//
// Settings read from the main settings: "showWindowArchivesNote" (ask for a note before a new
// archive), "stylePrintBody", "stylePrintHeader", "pageSetup". Event-loop thread only.
#include <QString>

namespace quillet {

class conversationTranscript;
class preferences;
class transcriptArchiveHost;

class transcriptCommands {
 public:
  // None is owned; all outlive this.
  transcriptCommands(conversationTranscript& transcript, transcriptArchiveHost& host,
                     preferences& prefs);

  void transcriptArchive_but_Action() { cmdTranscriptArchive(false); }
  void transcriptClear_but_Action() { cmdTranscriptClear(); }
  void transcriptPrint_but_Action() { cmdTranscriptPrint(); }
  void transcriptSaveAs_but_Action() { cmdTranscriptSaveAs(); }

  // Archives the transcript, or updates its archive. `atQuit`: an empty transcript is left.
  // `askNote` false: a new archive is stored without its note dialog (nobody may be there to
  // answer it, as when the program is ended by a signal).
  void cmdTranscriptArchive(bool atQuit, bool askNote = true);
  // After a bug, the archive a quit makes (cmdTranscriptArchive(true, false)), unless the bug
  // cut short work on the transcript or its archive: that code is not run again.
  void cmdTranscriptArchiveAfterBug();
  void cmdTranscriptClear();
  void cmdTranscriptPrint();
  void cmdTranscriptSaveAs();

  // The transcript as a saved file holds it: one LF per line break. When part of it could not be
  // read back, `failure` (if given) says why.
  QString savedText(QString* failure = nullptr) const;
  // The transcript as an archived message holds it: one CR per line break. When part of it could
  // not be read back, it ends with a note that says so, and `failure` (if given) says why.
  QString archivedText(QString* failure = nullptr) const;
  // The page header of printed transcripts, naming the local user.
  QString printHeader();

  // The stored message made from the transcript on screen; empty until it is first archived,
  // after Clear, and when that message is found gone.
  QString lastArchiveID;

 private:
  bool updateArchive(bool askNote);
  void newArchive(bool askNote);
  void noteArchived();
  // Tells the person (when `someoneThere`) that what was asked for could not have the whole
  // transcript, and why.
  static void notWhole(const QString& what, const QString& failure, bool someoneThere = true);

  conversationTranscript& transcript;
  transcriptArchiveHost& host;
  preferences& prefs;
};

}  // namespace quillet
