#pragma once

namespace quillet {

// Whoever starts network scans (the application's messenger): starts one unless one is running.
class scanRequester {
 public:
  virtual ~scanRequester() = default;
  virtual void scanNetwork() = 0;
};

}  // namespace quillet
