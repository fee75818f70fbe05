#include "core/betaStuff.h"

namespace quillet::betaStuff {

void betaException(const std::exception&, const QString&) {}

}  // namespace quillet::betaStuff
