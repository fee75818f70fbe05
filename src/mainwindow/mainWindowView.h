#pragma once
// The main window as the application object uses it: shown at start-up, given the files opened
// before it existed, restyled and switched by the settings, told when a scan runs, and written
// to when messages arrive. The main window (WindowMain) implements it; tests use a fake.
#include <QString>
#include <QStringList>
#include <functional>

#include "core/list.h"

class QWidget;

namespace quillet {

class TextAttributes;

class mainWindowView {
 public:
  virtual ~mainWindowView() = default;

  // Shows the window in front and active, out of the task bar when it was minimised.
  virtual void Show() = 0;
  // The window itself, for the menus and the hide-and-lock handler; null for one without.
  virtual QWidget* widget() { return nullptr; }
  // Adds the files to the composition's attachments, in order.
  virtual void attachmentsAdd(const QStringList& files) = 0;
  // Whether received attachments wait in the attachment well (the quit warns about them).
  virtual bool attachWellVisible() { return false; }
  // Archives the transcript, or updates its archive (`atQuit`: an empty transcript is left).
  // `askNote` false stores a new archive without asking for its note.
  virtual void cmdTranscriptArchive(bool atQuit, bool askNote) = 0;
  // What an archive's end says: the empty text when nothing is left unarchived (stored, nothing
  // to store, or the person cancelled the note), else why it could not be stored (the transcript
  // then keeps all of its text).
  using archiveDone = std::function<void(const QString& failure)>;
  // cmdTranscriptArchive, then `done` once, when the archive is stored or could not be: on a
  // later turn of the event loop for a long transcript, which goes a piece at a time.
  virtual void archiveTranscriptThen(bool atQuit, bool askNote, archiveDone done) = 0;
  // After an archive at the quit that could not be stored: all the transcript's text goes to its
  // file of text out of view (the part in memory too), which stays for the next start instead of
  // being removed, with the name of the transcript's peer beside it and, when all of it is
  // there, the id of the transcript's archive (see archiveKeptTranscript). False when it could
  // not.
  virtual bool keepTranscriptForNextStart() = 0;
  // A transcript kept by an earlier run (`file`, plain text with one LF a line, `from` its peer)
  // stored without a question, a piece at a time: as an update of `archived` (the message that
  // run had archived it as, whose text the file begins with) while that is stored, else as a
  // new archive whose note says it was kept. `done` as archiveTranscriptThen's. The file is left
  // as it is: its caller removes it once stored.
  virtual void archiveKeptTranscript(const QString& file, const QString& from,
                                     const QString& archived, archiveDone done) = 0;
  // After a bug, before the program ends: the archive a quit makes (an empty transcript is left,
  // no note is asked), unless the bug cut short work on the transcript or its archive, whose
  // code is then not run again.
  virtual void cmdTranscriptArchiveAfterBug() = 0;
  // The program ends by a signal and nobody may be there to answer: the transcript's archives
  // ask nothing from now on, and the note of one that asks now is taken as typed so far.
  virtual void stopAsking() {}
  // Enables Send, Hang up and the quick-reply buttons as the composition allows.
  virtual void enableOutBoxButtons() = 0;
  // Starts loading the spelling dictionaries in the background.
  virtual void startSpellInitialize() = 0;
  // The small indicator that a network scan runs.
  virtual void setScanningVisible(bool visible) = 0;

  // Appends to the transcript: a header naming `from` (none when empty), the text, then the
  // note in square brackets when it is not empty. `date` 0 means now.
  virtual void addMessageTextToTranscript(const QString& from, const QString& text,
                                          const QString& note, const list& recipients,
                                          double date) = 0;

  // --- what the settings change --------------------------------------------------------------
  // The whole composition field and the whole transcript take `style`.
  virtual void setMessageTextStyle(const TextAttributes& style) = 0;
  // The recipient list takes `style`.
  virtual void setDestListStyle(const TextAttributes& style) = 0;
  // Runs of the transcript in `oldStyle` take `newStyle`.
  virtual void replaceTranscriptStyle(const TextAttributes& oldStyle,
                                      const TextAttributes& newStyle) = 0;
  // Runs of the composition field in `oldStyle` (the marks of misspelled words) take `newStyle`,
  // and the words marked from then on take `newStyle`'s colour.
  virtual void replaceSpellErrorStyle(const TextAttributes& oldStyle,
                                      const TextAttributes& newStyle) = 0;
  virtual void setSortByLastName(bool on) = 0;
  // Live spelling of the composition field.
  virtual void autoSpell(bool on) = 0;
  virtual void setSelectAllRecipients(bool on) = 0;
  virtual void setShowTimestamps(bool on) = 0;
  virtual void setShowRecipients(bool on) = 0;
  // Shows or hides the line of sayings above the transcript.
  virtual void setFunniesVisState(bool visible) = 0;
  // Return sends (true) or Ctrl+Return sends.
  virtual void setReturnKeySends(bool on) = 0;
  // Copying from the transcript keeps its styles.
  virtual void setCopyPref(bool on) = 0;
};

}  // namespace quillet
