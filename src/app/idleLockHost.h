#pragma once

namespace quillet {

// What the idle lock timer needs of the application: its hide-and-lock handler, told that the
// user has been away for the chosen time.
class idleLockHost {
 public:
  virtual ~idleLockHost() = default;
  virtual void doInactivePasswordTimerAction() = 0;
};

}  // namespace quillet
