/*
 * Sets glibc's mapping and trim thresholds for the whole process through mallopt.
 */
#include "core/allocatorTuning.h"

#include <malloc.h>

namespace quillet::allocatorTuning {

void keepFreedMemoryForReuse() {
  mallopt(M_MMAP_THRESHOLD, int(kMappedFrom));
  mallopt(M_TRIM_THRESHOLD, int(kKeptFree));
}

}  // namespace quillet::allocatorTuning
