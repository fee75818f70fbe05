/*
 * Adds the byte counts of the running sends into one pair of sums and drives a display from them.
 * addItem raises the total and, while the display is hidden, sets a deadline and arms the timer.
 * The timer enters Event_Action, which shows the display or waits on. removeItem takes an item's
 * share back out, and both a completed sum and a reset go through it.
 */
#include "core/XJtransferProgress.h"

#include <QStringLiteral>
#include <algorithm>

#include "core/betaStuff.h"

namespace quillet {

XJtransferProgress::XJtransferProgress(progress* display, staticTextView* caption,
                                       const tickClock& clock)
    : progressDisplay(display), caption(caption), clock(clock) {
  if (progressDisplay) progressDisplay->client = this;
  showTimer.setSingleShot(true);
  showTimer.setTimerType(Qt::PreciseTimer);
  QObject::connect(&showTimer, &QTimer::timeout, &showTimer,
                   betaStuff::guardedSlot([this] { Event_Action(); }));
}

std::vector<XJtransferProgress::item>::iterator XJtransferProgress::find(const QString& key) {
  return std::find_if(items.begin(), items.end(),
                      [&](const item& i) { return i.key.compare(key, Qt::CaseInsensitive) == 0; });
}

void XJtransferProgress::addItem(const QString& key, int64_t itemTotal, int32_t delay) {
  // Removing a sole old item also hides a bar already shown, so its replacement waits out its own
  // delay.
  if (find(key) != items.end()) removeItem(key);
  items.push_back({key, itemTotal, 0});
  total += itemTotal;
  // removeItem does not lower this maximum; it is set afresh only by the next add.
  progressDisplay->setMaximum(static_cast<double>(total));
  if (!progressDisplay->getVisible()) {
    delay = std::max<int32_t>(delay, 0);
    showAt = clock.ticks() + tickClock::fromMilliseconds(delay);
    showTimer.start(delay);
  }
}

void XJtransferProgress::increaseSent(const QString& key, int64_t bytes) {
  betaStuff::guarded([&] {
    const auto it = find(key);
    if (it == items.end()) return;
    it->sent += bytes;
    sent += bytes;
    // The sums decide, not the single item: with 100 and 100 announced, 250 on the first ends
    // both.
    if (total <= sent) resetProgres();
  });
}

void XJtransferProgress::removeItem(const QString& key) {
  const auto it = find(key);
  if (it == items.end()) return;
  sent -= it->sent;
  total -= it->total;
  items.erase(it);
  if (items.empty()) {
    progressDisplay->stop();
    progressDisplay->setVisible(false);
    showTimer.stop();
  }
}

void XJtransferProgress::resetProgres() {
  // One at a time, so that the last removal hides the display as any other would.
  while (!items.empty()) {
    const QString key = items.front().key;
    removeItem(key);
  }
}

void XJtransferProgress::setCaption(const QString& text) {
  if (caption) caption->setText(text);
}

QString XJtransferProgress::getCaption() const { return caption ? caption->text() : QString(); }

double XJtransferProgress::ProgressClientGetValue() {
  return betaStuff::guarded(betaStuff::failWith(0.0), [&] { return static_cast<double>(sent); });
}

void XJtransferProgress::Event_Action() {
  if (items.empty()) return;
  const int64_t now = clock.ticks();
  if (now < showAt) {
    showTimer.start(static_cast<int>(tickClock::toMilliseconds(showAt - now)));
    return;
  }
  // A single-shot timer that has fired is already idle; the stop matters when Event_Action is
  // called directly.
  showTimer.stop();
  progressDisplay->start();
  progressDisplay->setVisible(true);
}

}  // namespace quillet
