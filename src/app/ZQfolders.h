#pragma once
// The archive's user folders: folder name to folder number, file "folders" directly in the data
// folder, no defaults.
#include <QString>

#include "core/preferences.h"

namespace quillet {

class ZQfolders : public preferences {
 public:
  explicit ZQfolders(const QString& dataFolder);
};

}  // namespace quillet
