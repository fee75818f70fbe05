#pragma once
// The pop-up menu of the attachments button, as the attacher fills it. The window layer adapts
// its menu to this so that the attacher stays free of widgets.
#include <QString>

namespace quillet {

class attacherMenu {
 public:
  virtual ~attacherMenu() = default;

  // Appends an item at the end of the menu; the text "-" is a separator line. A disabled item
  // is shown dimmed and cannot be chosen.
  virtual void appendMenuItem(const QString& text, bool enabled) = 0;
};

}  // namespace quillet
