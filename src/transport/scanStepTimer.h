#pragma once
// The one-shot timer that paces a network scan's steps, behind an interface so that tests can
// run a scan step by step without waiting.
#include <QTimer>
#include <cstdint>
#include <functional>

namespace quillet {

class scanStepTimer {
 public:
  virtual ~scanStepTimer() = default;
  // Calls `action` once, `milliseconds` from now, replacing a call still waiting.
  virtual void start(int32_t milliseconds, std::function<void()> action) = 0;
  // Cancels a waiting call.
  virtual void stop() = 0;
};

// The program's: a single-shot QTimer on the event loop.
class scanStepQTimer : public scanStepTimer {
 public:
  scanStepQTimer();
  void start(int32_t milliseconds, std::function<void()> action) override;
  void stop() override;

 private:
  QTimer timer;
  std::function<void()> pending;
};

}  // namespace quillet
