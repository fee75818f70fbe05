#include "core/logger.h"

namespace quillet {

void logger::log(int, const QString&, const QString&) {}

}  // namespace quillet
