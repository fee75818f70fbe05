#pragma once
// The suggestions worker of one spelling engine: works out the suggestions of the misspellings
// the engine queues, oldest first, one word per turn of the event loop (a search takes a
// millisecond or two), so typing and painting go on between words. It stops by itself when its
// queue is empty and ends with its engine. Event-loop thread only.
#include <QStringList>
#include <QTimer>

namespace quillet {

class SpellerCorrectionEngine;

class CorrectionsThread {
 public:
  explicit CorrectionsThread(SpellerCorrectionEngine& engine);
  CorrectionsThread(const CorrectionsThread&) = delete;
  CorrectionsThread& operator=(const CorrectionsThread&) = delete;

  // Queues the word and starts the worker when it is idle.
  void append(const QString& word);
  bool isRunning() const { return turn.isActive(); }

  // The words waiting for suggestions, oldest first.
  QStringList words;

 private:
  // One word: its suggestions go to the engine's corrections.
  void Event_Run();

  SpellerCorrectionEngine& myEngine;
  QTimer turn;
};

}  // namespace quillet
