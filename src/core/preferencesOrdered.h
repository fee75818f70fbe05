#pragma once
// A settings store holding a list of named items in the user's order: each item is a key of the
// store (its name) with its value (in practice a text); the key "_" holds the names in order,
// joined by TAB. The quick replies and the automatic replies are such stores.
//
// loadFromListBox and applyChanges keep the order and the items in step: every name in "_" is
// an item, every item is named there once. Item names are checked where they come in (see
// validItemName); one that fails is left out and logged. Once the user has had a list, even an
// empty one, "_" stays in the file, and defaults are only ever added to a store that has no
// "_" at all, so items the user removed do not come back.
//
// The inherited set, set_ and delete_ do not touch "_"; callers that use them keep it in step.
#include <optional>

#include "core/list.h"
#include "core/preferences.h"

namespace quillet {

// What loadFromListBox reads of the editor's list: its rows, each a name in the first column
// and the item's text in column 1. The editor window adapts its own list to it.
class listBoxCells {
 public:
  virtual ~listBoxCells() = default;
  virtual int32_t ListCount() = 0;
  virtual QString List(int32_t row) = 0;  // the first column's text
  virtual QString Cell(int32_t row, int32_t column) = 0;
};

class preferencesOrdered : public preferences {
 public:
  // An ordered store without default items in the file `fileName` directly in `folder`.
  preferencesOrdered(const QString& folder, const QString& fileName);

  // The empty key stands for the first item of the order (nil when there is none); any other
  // key is looked up as it is.
  variant get(const QString& key) override;

  // The names of "_" in order; nothing when the store has no "_".
  std::optional<list> getOrder();

  // Replaces the whole store by the rows of `box`, row by row (each through the notifying set),
  // writes "_" from them (empty when there are none) and saves once. A name given twice keeps
  // its first place and its last text.
  void loadFromListBox(listBoxCells& box);
  virtual QString getKeyFromListboxRow(listBoxCells& box, int32_t row);
  virtual variant getValueFromListBoxRow(listBoxCells& box, int32_t row);

  // Merges items given with their own "_": the named ones first, in that order, then every
  // old item they do not name, in its old order, with its old value. Items are added or moved,
  // never removed. Names in the changes' "_" without a value there are left out. Saves once.
  void applyChanges(hash& changes) override;

  // Puts the default items and their "_" into `defaults`; none here.
  virtual void getDefaults(hash& defaults);

  // An item name the store can keep: not empty, no TAB, CR or LF (they would break the order
  // or the file), and not "_".
  static bool validItemName(const QString& name);

  static constexpr const char* orderKey = "_";

 protected:
  // For subclasses with default items: their constructor calls initialize(folder, fileName),
  // so that their own getDefaults is the one used.
  preferencesOrdered() = default;
  using preferences::initialize;
  void initialize(const QString& folder, const QString& fileName);

 private:
  bool accepts(const QString& name);
};

}  // namespace quillet
