#pragma once
// The automatic replies: named reply texts in the user's order, file "AutoReplies" directly in the
// data folder. The AutoReplies menu lists them; the active one answers arrivals.
#include <QString>
#include <functional>

#include "core/preferencesOrdered.h"

namespace quillet {

class XJautoReplies : public preferencesOrdered {
 public:
  explicit XJautoReplies(const QString& dataFolder);
  // The five default replies and their order.
  void getDefaults(hash& defaults) override;
  // The ordered store's merge, then the menu follows.
  void applyChanges(hash& changes) override;
  // Rebuilds the AutoReplies menu from the stored order (through `menuUpdater`).
  void updateMenu();

  // Who rebuilds the menu; the menu bar installs itself here. Nothing happens while unset.
  std::function<void(XJautoReplies&)> menuUpdater;
};

}  // namespace quillet
