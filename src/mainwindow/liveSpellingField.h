#pragma once
// The composition field as the main window uses it: an undoable multi-line field that may check
// the spelling of what is typed. The field is a child of the window; this object lives as long as
// the field. Event-loop thread only.
#include <functional>

namespace quillet {

class TextAttributes;
class editFieldUndoable;

class liveSpellingField {
 public:
  virtual ~liveSpellingField() = default;
  // The field itself, placed as `outBox`.
  virtual editFieldUndoable& field() = 0;
  // Marks misspelled words while the user types, or stops marking them.
  virtual void autoSpell(bool on) = 0;
  // Checks the whole text again now.
  virtual void forceFullSpellCorrection() = 0;
  // Runs of `oldStyle` (marked words) take `newStyle`, as do the words marked from now on.
  virtual void replaceSpellErrorStyle(const TextAttributes& oldStyle,
                                      const TextAttributes& newStyle) = 0;
  // Loads the dictionaries in the background; `done` hears whether they hold any word.
  virtual void startSpellInitialize(std::function<void(bool hasWords)> done) = 0;
};

}  // namespace quillet
