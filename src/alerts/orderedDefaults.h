#pragma once
// The default items of an ordered store, written once: each name with its text, and the order.
#include <initializer_list>

#include "core/hash.h"

namespace quillet::orderedDefaults {

struct item {
  const char* name;  // UTF-8
  const char* text;  // UTF-8
};

// Sets every item into `defaults`, then "_" with the names joined by TAB, in the given order.
void fill(hash& defaults, std::initializer_list<item> items);

}  // namespace quillet::orderedDefaults
