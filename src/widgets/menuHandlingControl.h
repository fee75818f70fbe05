#pragma once
// A control that serves items of the menu bar while it, or a control inside it, has the focus, as
// a window does: the bar asks it by the items' names whether it has a handler, runs the handler
// when the item is chosen (or its command key typed), and lets it enable the items it serves.
// Its enabling runs after its window's, so the focused control has the last word.
#include <QString>
#include <functional>

class QAction;

namespace quillet {

class menuHandlingControl {
 public:
  // An item of the bar found by its name, compared without regard to case; null when none.
  using itemLookup = std::function<QAction*(const QString& name)>;

  virtual ~menuHandlingControl() = default;
  virtual bool hasMenuHandler(const QString& name) const = 0;
  // True when the command was handled; false lets it go on to the window and the application.
  virtual bool menuHandler(const QString& name) = 0;
  virtual void EnableMenuItems(const itemLookup& item) = 0;
};

}  // namespace quillet
