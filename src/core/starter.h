#pragma once
#include <QTimer>
#include <cstdint>

#include "core/starterClient.h"

namespace quillet {

// A one-shot timer: `start(delay, client)` calls the client's `starterGo` once, `delay`
// milliseconds later. Starting it again before it fires replaces the client and the delay; it
// still fires once. Event-loop thread only; the client must outlive the wait or be replaced.
class starter {
 public:
  starter();
  virtual ~starter() = default;
  starter(const starter&) = delete;
  starter& operator=(const starter&) = delete;

  void start(int32_t delay, starterClient* client);
  bool isActive() const { return timer.isActive(); }
  // The timer's firing.
  void Event_Action();

 protected:
  starterClient* client = nullptr;  // not owned

 private:
  QTimer timer;
};

}  // namespace quillet
