#pragma once
#include <QString>
#include <QTimer>
#include <cstdint>
#include <vector>

#include "core/progress.h"
#include "core/progressClient.h"
#include "core/staticTextView.h"
#include "core/tickClock.h"

namespace quillet {

// One combined progress for everything this peer is sending. Each transfer registers an item
// (a key and its total bytes), reports bytes as they go, and is removed when it ends; the sum
// feeds a `progress` display. The display appears only when a transfer is still under way
// after the delay its item names, so short sends never flash a bar, and it disappears as soon
// as no item is left. Keys compare without regard to letter case.
//
// The delay is kept as a deadline in ticks of the injected clock; the timer only wakes the
// object, and a wake before the deadline (coarse timers may fire a little early) waits for the
// rest. Event-loop thread only.
class XJtransferProgress : public progressClient {
 public:
  // Sums over the items present. 64 bits: several large transfers together pass 2^31 bytes.
  int64_t total = 0;
  int64_t sent = 0;
  progress* progressDisplay = nullptr;  // not owned
  staticTextView* caption = nullptr;    // not owned; may be null

  // Makes itself the display's client; shows nothing and arms nothing.
  XJtransferProgress(progress* display, staticTextView* caption,
                     const tickClock& clock = tickClock::monotonic());
  XJtransferProgress(const XJtransferProgress&) = delete;
  XJtransferProgress& operator=(const XJtransferProgress&) = delete;

  // Registers a transfer of `itemTotal` bytes, replacing one of the same key (which then starts
  // again from 0). While the bar is hidden, it is shown `delay` ms from now if items remain.
  void addItem(const QString& key, int64_t itemTotal, int32_t delay);
  // Adds `bytes` to the item's count; when everything announced has been sent, every item is
  // removed. An unknown key changes nothing.
  void increaseSent(const QString& key, int64_t bytes);
  // Forgets the item; the last one gone hides the bar and cancels a pending show.
  void removeItem(const QString& key);
  // Forgets every item.
  void resetProgres();

  void setCaption(const QString& text);
  QString getCaption() const;

  double ProgressClientGetValue() override;

  // The delay's timer firing: shows the display once the deadline has passed and items remain.
  void Event_Action();

  // Whether a delayed show is pending.
  bool isWaiting() const { return showTimer.isActive(); }
  size_t itemCount() const { return items.size(); }

 private:
  struct item {
    QString key;
    int64_t total = 0;
    int64_t sent = 0;
  };
  std::vector<item>::iterator find(const QString& key);

  // The totals and sent counts per key, in the order the items were added.
  std::vector<item> items;
  const tickClock& clock;
  int64_t showAt = 0;  // the tick from which a pending show may happen
  QTimer showTimer;
};

}  // namespace quillet
