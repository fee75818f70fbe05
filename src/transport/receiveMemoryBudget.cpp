/*
 * Moves a holder's share and the common total by the same amount, or refuses and moves neither.
 */
#include "transport/receiveMemoryBudget.h"

#include <algorithm>

namespace quillet {

bool receiveMemoryBudget::resize(int64_t& held, int64_t wanted) {
  wanted = std::max<int64_t>(wanted, 0);
  if (wanted > held && inUse - held + wanted > cap) return false;
  inUse += wanted - held;
  held = wanted;
  return true;
}

}  // namespace quillet
