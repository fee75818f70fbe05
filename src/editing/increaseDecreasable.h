#pragma once

namespace quillet {

// What an up/down arrow control steps.
class increaseDecreasable {
 public:
  virtual ~increaseDecreasable() = default;
  virtual void increaseSelectedField() = 0;
  virtual void decreaseSelectedField() = 0;
  virtual void giveMeFocus() = 0;
};

}  // namespace quillet
