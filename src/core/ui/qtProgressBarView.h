#pragma once
#include <QPointer>
#include <QProgressBar>

#include "core/progressBarView.h"

namespace quillet {

// A window's QProgressBar as the headless progress code sees it. The bar is not owned; once it
// is destroyed the view reads as an empty, hidden bar and ignores changes.
class qtProgressBarView : public progressBarView {
 public:
  explicit qtProgressBarView(QProgressBar* bar);

  int width() const override;
  int maximum() const override;
  void setMaximum(int maximum) override;
  int value() const override;
  void setValue(int value) override;
  // The bar's own visibility flag, as set by setVisible, whatever its window's state.
  bool isVisible() const override;
  void setVisible(bool visible) override;

 private:
  QPointer<QProgressBar> bar;
};

}  // namespace quillet
