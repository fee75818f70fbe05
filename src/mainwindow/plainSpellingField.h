#pragma once
// For tests: a composing field that checks nothing; its dictionaries never load, so Check
// Spelling stays disabled.
#include <functional>

#include "editing/editFieldUndoable.h"
#include "mainwindow/liveSpellingField.h"

namespace quillet {

class plainSpellingField : public liveSpellingField {
 public:
  explicit plainSpellingField(QWidget* window) : edit(new editFieldUndoable(window)) {}
  editFieldUndoable& field() override { return *edit; }
  void autoSpell(bool) override {}
  void forceFullSpellCorrection() override {}
  void replaceSpellErrorStyle(const TextAttributes&, const TextAttributes&) override {}
  void startSpellInitialize(std::function<void(bool hasWords)> done) override {
    if (done) done(false);
  }

 private:
  editFieldUndoable* edit;  // owned by the window
};

}  // namespace quillet
