#pragma once
// One background pass of a speller field: copies the stretch from the start of the word at the
// field's uncorrectedStart up to the end position, then looks its words up in slices of a few
// milliseconds on the event loop, so typing goes on meanwhile, and hands the result to the
// field's marker. Made by the field for each pass and owned by it.
#include "spelling/field/SpellerCorrections.h"

namespace quillet {

class speller;

class SpellerCorrectorThread {
 public:
  explicit SpellerCorrectorThread(speller& field) : mySpeller(field) {}
  SpellerCorrectorThread(const SpellerCorrectorThread&) = delete;
  SpellerCorrectorThread& operator=(const SpellerCorrectorThread&) = delete;

  // Starts the pass at the next turn of the event loop.
  void correct(int32_t endPos);

  // The end position of the pass (exclusive).
  int32_t endPos = 0;

 private:
  void Event_Run();
  void slice();

  speller& mySpeller;
  SpellerCorrections corrections;
  int32_t scanned = 0;  // where the next slice resumes in the copy
};

}  // namespace quillet
