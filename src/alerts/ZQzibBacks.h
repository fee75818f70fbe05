#pragma once
// The quick replies (ZibBacks): named message texts in the user's order, file "ZibBacks" directly
// in the data folder. The buttons of the main and alert windows are made from it.
#include <QString>

#include "core/preferencesOrdered.h"

namespace quillet {

class ZQzibBacks : public preferencesOrdered {
 public:
  explicit ZQzibBacks(const QString& dataFolder);
  // The eight default replies and their order.
  void getDefaults(hash& defaults) override;
};

}  // namespace quillet
