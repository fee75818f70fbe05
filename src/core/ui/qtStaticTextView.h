#pragma once
#include <QLabel>
#include <QPointer>

#include "core/staticTextView.h"

namespace quillet {

// A window's QLabel as headless code sees it. The label is not owned and is switched to plain
// text, so that no text put here is read as markup. Once the label is destroyed the view reads
// as empty and hidden and ignores changes.
class qtStaticTextView : public staticTextView {
 public:
  explicit qtStaticTextView(QLabel* label);

  QString text() const override;
  void setText(const QString& text) override;
  // The label's own visibility flag, whatever its window's state.
  bool isVisible() const override;
  void setVisible(bool visible) override;

 private:
  QPointer<QLabel> label;
};

}  // namespace quillet
