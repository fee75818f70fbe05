#pragma once
// Stand-in for the live-spelling field until the spelling checker's field exists: an undoable
// field that checks nothing; its dictionaries never load, so Check Spelling stays disabled.
#include <memory>

#include "mainwindow/liveSpellingField.h"

class QWidget;

namespace quillet {

class plainSpellingField : public liveSpellingField {
 public:
  explicit plainSpellingField(QWidget* window);
  editFieldUndoable& field() override { return *edit; }
  void autoSpell(bool) override {}
  void forceFullSpellCorrection() override {}
  void replaceSpellErrorStyle(const TextAttributes&, const TextAttributes&) override {}
  void startSpellInitialize(std::function<void(bool hasWords)> done) override;

 private:
  editFieldUndoable* edit;  // owned by the window
};

}  // namespace quillet
