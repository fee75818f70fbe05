#pragma once

namespace quillet {

// What a progress display polls for the value it shows.
class progressClient {
 public:
  virtual ~progressClient() = default;
  virtual double ProgressClientGetValue() = 0;
};

}  // namespace quillet
