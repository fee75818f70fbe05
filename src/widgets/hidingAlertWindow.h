#pragma once
// What the hide-and-lock handler needs of an incoming-alert window: whether it has placed it yet.
// The alert window derives from it, and the handler tells alert windows from others by it.
namespace quillet {

class hidingAlertWindow {
 public:
  virtual ~hidingAlertWindow() = default;
  // Set once the handler has placed the window; a window is placed at most once.
  bool topLeftSet = false;
};

}  // namespace quillet
