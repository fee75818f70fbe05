#include "app/arrivalBacklog.h"

namespace quillet {

arrivalBacklog::arrivalBacklog() : state(std::make_shared<counts>()) {}

qsizetype arrivalBacklog::waiting(const QString& sender) const {
  return state->bySender.value(sender.toCaseFolded(), 0);
}

qsizetype arrivalBacklog::total() const { return state->total; }

QString arrivalBacklog::refusal(const QString& sender, qsizetype chars) const {
  const qsizetype his = waiting(sender);
  // Nothing waits at all: any one message goes, however long, so that a long text is never
  // refused for ever.
  if (state->total == 0) return QString();
  const bool fits = state->total + chars <= totalLimit && (his == 0 || his + chars <= senderLimit);
  return fits ? QString() : QString::fromLatin1(busyRefusal);
}

std::shared_ptr<const void> arrivalBacklog::wait(const QString& sender, qsizetype chars) {
  const QString key = sender.toCaseFolded();
  state->bySender[key] += chars;
  state->total += chars;
  std::weak_ptr<counts> counted = state;
  // The deleter gives the characters back when the last holder lets go.
  return std::shared_ptr<const void>(nullptr, [counted, key, chars](const void*) {
    const auto alive = counted.lock();
    if (!alive) return;
    alive->total -= chars;
    auto found = alive->bySender.find(key);
    if (found == alive->bySender.end()) return;
    found.value() -= chars;
    if (found.value() <= 0) alive->bySender.erase(found);
  });
}

}  // namespace quillet
