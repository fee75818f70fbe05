#pragma once

namespace quillet {

// Called by a `starter` once its delay has passed.
class starterClient {
 public:
  virtual ~starterClient() = default;
  virtual void starterGo() = 0;
};

}  // namespace quillet
