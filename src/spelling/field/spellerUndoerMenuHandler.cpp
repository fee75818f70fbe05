/*
 * Extends the field's edit menu with spelling items for the selected word and carries out the
 * chosen one. Building and handling share no stored state: a choice is told apart by its index and
 * text. The selection is read afresh then, so it must still cover the word.
 */
#include "spelling/field/spellerUndoerMenuHandler.h"

#include "spelling/SpellerStuff.h"
#include "spelling/field/speller.h"
#include "spelling/spellerWords.h"

namespace quillet {

namespace {

const QString kAdd = QStringLiteral("Add Word To Dictionary");
const QString kRemove = QStringLiteral("Remove Word from Dictionary");

menuItemModel separator() { return {QStringLiteral("-"), false, true}; }

}  // namespace

spellerUndoerMenuHandler::spellerUndoerMenuHandler(speller& field)
    : undoerMenuHandler(field.core()), mySpeller(field) {}

std::vector<menuItemModel> spellerUndoerMenuHandler::setMenu() {
  std::vector<menuItemModel> items = undoerMenuHandler::setMenu();
  QString suggestions;
  bool misspelled = false, isUserWord = false;
  if (!SpellerStuff::spellerIsLoaded() ||
      !mySpeller.fillCorrections(suggestions, misspelled, isUserWord)) {
    return items;
  }
  // fillCorrections turns away spaces but not line ends, so "zib\nzab" gets this far and only
  // isWord keeps both commands disabled.
  const bool word = spellerWords::isWord(mySpeller.core().target().selText());
  items.push_back(separator());
  if (suggestions.isEmpty()) {
    items.push_back({QStringLiteral("<no suggestions>"), false});
  } else {
    // "receive,received" gives items 4 and 5, after three edit items and the separator.
    for (const QString& s : suggestions.split(QLatin1Char(','))) items.push_back({s, true});
  }
  items.push_back(separator());
  items.push_back({kAdd, misspelled && word});
  items.push_back({kRemove, isUserWord && word});
  return items;
}

void spellerUndoerMenuHandler::handleResult(const QString& item, int index) {
  // Relies on the base menu holding exactly Cut, Copy and Paste, at 0 to 2.
  if (index < 3) return undoerMenuHandler::handleResult(item, index);
  const QString w = mySpeller.core().target().selText();
  if (item == kAdd || item == kRemove) {
    // Tested again because a call can name a command that the menu showed disabled.
    if (!spellerWords::isWord(w)) return;
    if (item == kAdd)
      SpellerStuff::spellerAddToUser(w);
    else
      SpellerStuff::spellerRemoveFromUser(w);
    mySpeller.recheckFromSelStart();
    return;
  }
  mySpeller.core().insertText(item, true);
}

}  // namespace quillet
