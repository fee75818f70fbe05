#pragma once
// After attachments were dragged or saved out of the well, watches their unpack folders once a
// second for a minute and has the well retire every entry whose folder has been emptied. It
// stops when a pass retires everything the well held, or at the first pass after its minute.
// Event-loop thread only.
#include <QTimer>
#include <cstdint>

namespace quillet {

class XJattachmentWellHandler;
class tickClock;

class attachmentCleanupTimer {
 public:
  static constexpr int32_t period = 1000;  // ms between passes
  static constexpr int64_t life = 3600;    // ticks from its making to its last pass

  // Starts at once; the first pass comes one period later. `handler` and `clock` (not owned)
  // outlive it.
  attachmentCleanupTimer(XJattachmentWellHandler* handler, const tickClock& clock);
  attachmentCleanupTimer(const attachmentCleanupTimer&) = delete;
  attachmentCleanupTimer& operator=(const attachmentCleanupTimer&) = delete;

  // One pass, then stops when the pass retired everything or the life is over.
  void Event_Action();
  bool running() const { return timer.isActive(); }

  XJattachmentWellHandler* handler;
  int64_t endTicks;

 private:
  const tickClock& clock;
  QTimer timer;
};

}  // namespace quillet
