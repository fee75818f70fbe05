/*
 * Defines a start-up step that does nothing when called.
 */
#include "core/helpUtilities.h"

namespace quillet::helpUtilities {

void helpUtilitiesInitialize() {}

}  // namespace quillet::helpUtilities
