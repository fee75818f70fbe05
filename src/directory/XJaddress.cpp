/*
 * Raises an assertion when the base factory itself is asked for an endpoint, then gives the caller
 * null.
 */
#include "directory/XJaddress.h"

#include "core/assertionStuff.h"

namespace quillet {

std::shared_ptr<endpoint> XJaddress::makeEndpoint(endpointClient*, int32_t, int32_t) {
  assertionStuff::assertTrue(false,
                             QStringLiteral("makeEndpoint in XJaddress must be subclassed!"));
  return nullptr;
}

}  // namespace quillet
