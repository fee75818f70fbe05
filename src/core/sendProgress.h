#pragma once
#include "core/progress.h"
#include "core/staticTextView.h"

namespace quillet {

// The main window's transfer bar: a `progress` polled every 250 ms whose caption is shown and
// hidden together with the bar. Its client is set afterwards by the owner of the value.
class sendProgress : public progress {
 public:
  staticTextView* caption = nullptr;  // not owned

  static constexpr int32_t period = 250;

  sendProgress(progressBarView* bar, staticTextView* caption);

  void setVisible(bool visible) override;
};

}  // namespace quillet
