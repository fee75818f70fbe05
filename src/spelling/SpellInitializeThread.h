#pragma once
// Loads the spelling dictionaries at start-up without holding up the windows: the word list and
// the "user words" file are read on a worker, then published on the event loop as a whole
// (SpellerStuff), after which `whenLoaded` runs there. Until then the word list stays empty and
// live spelling stays off. The worker then goes on to make the list's search tables, so that the
// first word checked of each letter need not.
//
// Made once for the main window and started once by the application; the result is dropped
// when the object has gone by the time the worker is done.
#include <QObject>
#include <QString>
#include <functional>

#include "core/color.h"

namespace quillet {

class SpellInitializeThread : public QObject {
 public:
  // Runs on the event loop after publishing, with whether any dictionary word was loaded. The
  // application announces "autoSpell" from here and the main window learns whether its Check
  // Spelling command can work.
  std::function<void(bool loaded)> whenLoaded;

  // Starts the load: "dictionary" from the dictionary folder, "user words" from the data folder
  // (kept in memory only when the data folder is empty or missing), marks in `markColor`.
  void Event_Run(const QString& dictionaryFolder, const QString& dataFolder, color markColor);
  bool isFinished() const { return finished; }

 private:
  bool finished = false;
};

}  // namespace quillet
