/*
 * Answers every flag query with 0 and ignores every flag change.
 */
#include "core/MacFileDeclares.h"

namespace quillet::MacFileDeclares {

int32_t GetFinderInfoFlags(const QString&) { return 0; }

void SetFinderInfoFlags(const QString&, int32_t, int32_t) {}

}  // namespace quillet::MacFileDeclares
