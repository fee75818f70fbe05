#pragma once
#include <QString>

namespace quillet {

// A line of static text (a caption) as headless code sees it; the windows implement it over a
// label (core/ui has one over QLabel).
class staticTextView {
 public:
  virtual ~staticTextView() = default;
  virtual QString text() const = 0;
  virtual void setText(const QString& text) = 0;
  virtual bool isVisible() const = 0;
  virtual void setVisible(bool visible) = 0;
};

}  // namespace quillet
