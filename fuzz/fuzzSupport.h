#pragma once
// What every fuzz target shares: an unexpected exception counts as a crash, and a failed
// invariant stops the run with its reason.
#include <cstdio>
#include <cstdlib>

#include "core/betaStuff.h"

namespace quillet::fuzzSupport {

// The exception reporter normally asks the program to quit; here it aborts, so libFuzzer keeps
// the input that made a handler catch something.
inline void install() {
  betaStuff::hooks().quit = [] { std::abort(); };
}

[[noreturn]] inline void fail(const char* what) {
  std::fprintf(stderr, "invariant broken: %s\n", what);
  std::abort();
}

#define FUZZ_CHECK(condition)                                   \
  do {                                                          \
    if (!(condition)) ::quillet::fuzzSupport::fail(#condition); \
  } while (0)

}  // namespace quillet::fuzzSupport
