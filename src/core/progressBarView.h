#pragma once

namespace quillet {

// A progress bar as the headless progress code sees it; the windows implement it over their
// own bar widget (core/ui has one over QProgressBar). Maximum and value are whole steps from 0.
class progressBarView {
 public:
  virtual ~progressBarView() = default;
  virtual int width() const = 0;  // in pixels
  virtual int maximum() const = 0;
  virtual void setMaximum(int maximum) = 0;
  virtual int value() const = 0;
  virtual void setValue(int value) = 0;
  virtual bool isVisible() const = 0;
  virtual void setVisible(bool visible) = 0;
};

}  // namespace quillet
