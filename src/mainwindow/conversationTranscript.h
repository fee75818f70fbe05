#pragma once
// The main window's transcript as a conversation: who it is with (`lastFrom`, `lastIcon`),
// whether it changed since it was archived (`transcriptDirty`), what new headers show, how a
// received message or a line of our own becomes an entry, and which transcript buttons are
// enabled. The entries themselves live in the transcriptView it writes to.
//
// Settings read from the main settings: "styleHeader" (the colour of notes), "styleWebLink" (the
// style of links), and "showTimestamps" and "showRecipients", which the Tools menu switches.
// Event-loop thread only.
#include <QHash>
#include <QString>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

#include "core/betaStuff.h"
#include "core/color.h"
#include "core/list.h"
#include "core/textSource.h"

namespace quillet {

class XJmessage;
class preferences;
class transcriptView;

class conversationTranscript {
 public:
  // The display colour of a known peer; none for a name the directory does not hold.
  using colorLookup = std::function<std::optional<color>(const QString& name)>;

  // `view` and `prefs` are not owned and outlive this.
  conversationTranscript(transcriptView& view, preferences& prefs, colorLookup senderColor);

  // Appends one entry: a header naming `from` (with `recipients` when they are given and shown,
  // with the moment when shown), the text, the note in brackets. `date` is total seconds; 0, or
  // a date no calendar shows, means now.
  void addMessageTextToTranscript(const QString& from, const QString& text, const QString& note,
                                  const list* recipients, double date);
  // A received message: its sender becomes the peer of the conversation.
  void addMessageToTranscript(XJmessage& message);
  // The same for a conversation: the message's "text", then `later`, read a piece at a time.
  void addConversationToTranscript(XJmessage& message, std::unique_ptr<textSource> later);
  void setLastFrom(const QString& name) { lastFrom = name; }

  // What the transcript keeps of each writer's text that no archive holds yet, as UTF-8 bytes,
  // by the case-folded name that heads the entries. A text that comes a piece at a time counts
  // whole from the moment it is handed on, read in or not; a part of it that turns out
  // unreadable stops counting when it is found lost.
  using textShares = QHash<QString, qint64>;
  qint64 unarchivedTextOf(const QString& sender) const;
  const textShares& unarchivedShares() const { return unarchived; }
  // An archive now holds what the transcript kept when `taken` was read (unarchivedShares).
  void archived(const textShares& taken);
  // Archive while there is a peer; Clear, Print and Save As while there is text.
  void enableTranscriptButtons();
  // Empties the transcript and forgets its peer and the writers' shares.
  void clear();

  // Counts a piece of work on the transcript (an entry added, the transcript cleared or
  // archived) for as long as it runs. Work that a bug cut short, or in which a bug was caught
  // and reported on the way (by a store it called, say), stays counted: the transcript may be
  // half made, and the code that failed is not run again after the bug.
  class work {
   public:
    explicit work(conversationTranscript& t)
        : count(t.workUnderWay),
          unwinding(std::uncaught_exceptions()),
          bugBefore(betaStuff::bugCaught()) {
      ++count;
    }
    ~work() {
      if (std::uncaught_exceptions() == unwinding && betaStuff::bugCaught() == bugBefore) --count;
    }
    work(const work&) = delete;
    work& operator=(const work&) = delete;

   private:
    int32_t& count;
    int unwinding;
    bool bugBefore;
  };
  // Whether work on the transcript runs now, or was cut short by a bug.
  bool workUnfinished() const { return workUnderWay > 0; }

  // The Tools menu's switches: each turns its setting over (its clients are told; nothing is
  // written to the settings file).
  void ToolsTimestamps_Action();
  void ToolsRecipients_Action();

  QString lastFrom;
  QString lastIcon;
  bool showTimestamps = false;
  bool showRecipients = false;
  bool transcriptDirty = false;

  // Sets the four buttons: Archive, then Clear, Print and Save As together.
  std::function<void(bool archive, bool others)> setButtonsEnabled;

  transcriptView& view;

 private:
  preferences& prefs;
  colorLookup senderColor;
  // The header of an entry from `from` (see addMessageTextToTranscript).
  QString headerOf(const QString& from, const list* recipients, double date) const;
  // Adds `bytes` to the share of `from` (none when empty).
  void count(const QString& from, qint64 bytes);

  int32_t workUnderWay = 0;
  textShares unarchived;
  // What a text still being read counts itself through; a new one at each clear, so that a text
  // forgotten then counts no more, and none once the transcript goes.
  std::shared_ptr<textShares*> counting = std::make_shared<textShares*>(&unarchived);
};

}  // namespace quillet
