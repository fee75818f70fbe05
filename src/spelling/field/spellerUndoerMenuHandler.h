#pragma once
// The contextual menu of a speller field: Cut, Copy and Paste, then, for a single selected word
// while a dictionary is loaded, its suggestions (or a disabled "<no suggestions>"), "Add Word To
// Dictionary" (enabled for a misspelled word) and "Remove Word from Dictionary" (enabled for one
// of the user's own words). Adding and removing are offered only for a selection made of word
// characters, so nothing else (a line end, a hyphen) can enter the "user words" file.
#include "editing/undoerMenuHandler.h"

namespace quillet {

class speller;

class spellerUndoerMenuHandler : public undoerMenuHandler {
 public:
  explicit spellerUndoerMenuHandler(speller& field);
  std::vector<menuItemModel> setMenu() override;
  void handleResult(const QString& item, int index) override;

 private:
  speller& mySpeller;
};

}  // namespace quillet
