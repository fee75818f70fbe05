#include "core/allocatorTuning.h"

#include <malloc.h>

namespace quillet::allocatorTuning {

void keepFreedMemoryForReuse() {
  // Fixing the mapping threshold also stops glibc from moving it, and the trim threshold with it.
  mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
  mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
}

}  // namespace quillet::allocatorTuning
