/*
 * Raises an assertion when no subclass supplies the address, then returns empty text.
 */
#include "directory/XJdestInfo.h"

#include "core/assertionStuff.h"

namespace quillet {

QString XJdestInfo::getPrintableAddress() {
  assertionStuff::assertTrue(false, QStringLiteral("getPrintableAddress unimplemented!"));
  return {};
}

}  // namespace quillet
