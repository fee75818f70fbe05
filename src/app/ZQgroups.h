#pragma once
// The recipient groups: group name to its members' names joined by ";", file "groups" directly in
// the data folder, no defaults.
#include <QString>

#include "core/preferences.h"

namespace quillet {

class ZQgroups : public preferences {
 public:
  explicit ZQgroups(const QString& dataFolder);
};

}  // namespace quillet
