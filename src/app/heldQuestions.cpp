#include "app/heldQuestions.h"

#include <QTimer>
#include <algorithm>

#include "core/betaStuff.h"

namespace quillet {

heldQuestions::heldQuestions(std::function<bool()> isLocked) : locked(std::move(isLocked)) {}

void heldQuestions::ask(std::function<void()> question, const QString& key) {
  if (!question) return;
  // Once the held ones have begun to show, a new question takes its turn after them rather than
  // opening over the one on screen.
  if (!holding() && held.empty() && !showing) {
    question();
    return;
  }
  const bool waitingAlready =
      !key.isEmpty() &&
      std::any_of(held.begin(), held.end(), [&key](const auto& q) { return q.key == key; });
  if (!waitingAlready) held.push_back({std::move(question), key});
  if (!holding() && !showing) unlocked();
}

void heldQuestions::unlocked() {
  if (held.empty() || scheduled) return;
  scheduled = true;
  QTimer::singleShot(0, this, betaStuff::guardedSlot([this] {
                       scheduled = false;
                       showNext();
                     }));
}

void heldQuestions::showNext() {
  if (held.empty() || holding()) return;
  const question next = std::move(held.front());
  held.pop_front();
  // A question is modal: it returns once answered, and the next one follows.
  showing = true;
  next.ask();
  showing = false;
  unlocked();
}

}  // namespace quillet
