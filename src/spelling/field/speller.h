#pragma once
// The edit field that checks spelling while the user types: everything of the undoable field
// (typing, undo, the contextual menu, word selection) plus
//   - live marking: shortly after a word is typed, a misspelled one is drawn in the marking
//     colour and underlined;
//   - a contextual menu with suggestions and the adding and removing of the user's own words;
//   - a full check on demand (forceFullSpellCorrection) and a switch for live checking
//     (autoSpell), which takes effect only once a dictionary is loaded.
//
// Marks are extra selections of the control, never character formats: they change neither the
// text, its colours, nor the undo history, and they follow their words as text is typed before
// them. Checking runs in slices on the event loop (SpellerCorrectorThread); the pass, the marker
// and the idle-time starter belong to the field and end with it.
//
// A window takes the field's events through the hooks below and its keys through the core's
// keyDown, as with any undoable field; the field watches every key for word ends before the key
// is handled. Main thread only.
#include <QTextEdit>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "core/tickClock.h"
#include "editing/editFieldUndoable.h"
#include "spelling/SpellerCorrectionEngine.h"
#include "spelling/field/SpellerCorrectionStarter.h"
#include "spelling/field/SpellerCorrectorThread.h"
#include "spelling/field/SpellerMarkerTimer.h"

namespace quillet {

class spellerUndoerMenuHandler;

class speller : public editFieldUndoable {
  Q_OBJECT
 public:
  explicit speller(QWidget* parent = nullptr, const tickClock& clock = tickClock::monotonic());
  ~speller() override;

  // Events for the window that holds the field; each may be left empty. The window takes keys
  // through core().keyDown like any undoable field's.
  std::function<void()> textChange;
  std::function<void()> selChange;
  std::function<void()> gotFocus;
  std::function<void()> lostFocus;

  // Live checking on or off; nothing happens while no dictionary is loaded. Off removes every
  // mark; on checks nothing by itself, but the next pass starts at the beginning of the text.
  void autoSpell(bool on);
  // A pass from the caret's word to the end of the text (after a user word was added or
  // removed), and a pass over the whole text (the Check Spelling command). Both work whether or
  // not live checking is on.
  void recheckFromSelStart();
  void forceFullSpellCorrection();
  // Starts a pass up to `endPos` unless one is running; a request during a pass is dropped.
  void startSpellCorrector(int32_t endPos);
  // Clears the marks of the stretch and marks each range (offset and length pairs, relative to
  // `offset`): up to kMarksPerTurn at once, the rest on later turns of the event loop, unless the
  // text changes meanwhile (a new pass is asked for then).
  void markMisspelledWords(const std::vector<int32_t>& ranges, int32_t offset, int32_t length);
  // A mark costs the layout of its line: a pasted log may hold tens of thousands.
  static constexpr qsizetype kMarksPerTurn = 1'000;
  // Removes the marks that touch the stretch.
  void clearMarkStyle(int32_t start, int32_t length);
  // Draws every mark again in the current marking colour (after "styleSpellError" changed).
  void recolorMarks();
  // The marked stretches, as offset and length, in text order.
  std::vector<std::pair<int32_t, int32_t>> markedRanges() const;
  // What the contextual menu shows about the selected word: false when nothing is selected or
  // the selection holds a space; otherwise its suggestions, whether it is misspelled and whether
  // it is one of the user's words.
  bool fillCorrections(QString& suggestions, bool& misspelled, bool& isUserWord);
  // The field's window closes: the idle-time starter stops for good.
  void Event_Close();

  // The caret's place in the text.
  int32_t selStart() const { return textPosition(textCursor().selectionStart()); }
  spellerUndoerMenuHandler& spellingMenu() { return *menu; }

  int32_t currentPosition = 0;
  bool autoSpelling = false;
  // The text may hold unchecked changes from here on.
  int32_t uncorrectedStart = 0;
  int64_t lastTextChange = 0;
  int64_t lastSpellCheck = 0;
  // How long one slice of a pass may look up words before it yields to the event loop.
  int32_t sliceMilliseconds = 4;

  const tickClock& clock;
  SpellerCorrectionEngine engine;
  SpellerMarkerTimer marker;
  SpellerCorrectionStarter correctionStarter;
  // The running pass; null when idle.
  std::unique_ptr<SpellerCorrectorThread> corrector;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void inputMethodEvent(QInputMethodEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  friend class SpellerCorrectorThread;
  // Notes whether the key ends a word (a key that is no word character after one that was).
  void Event_keyDown(const QString& key);
  void Event_TextChange();
  // True while a paste still goes in: the change is seen once it is in.
  bool waitForPaste();
  void Event_SelChange();
  void doSelChange();
  // A pass has ended: its result goes to the marker.
  void passEnded(SpellerCorrections result);
  void showMarks();

  spellerUndoerMenuHandler* menu = nullptr;  // owned by the base field
  QList<QTextEdit::ExtraSelection> marks;
  std::unique_ptr<SpellerCorrectorThread> finishedPass;  // kept until the next one ends
  int32_t lastLen = 0;
  bool wasWordChar = false;
  bool doSpellCheck = false;
  bool changeWaits = false;
  // Puts on the next marks of the latest result.
  void markSome();
  struct waitingRanges {
    std::vector<int32_t> ranges;
    int32_t offset = 0;
    size_t next = 0;
    uint64_t changes = 0;  // textChanges when they were checked against the text
  };
  std::optional<waitingRanges> waitingMarks;
  uint64_t textChanges = 0;
};

}  // namespace quillet
