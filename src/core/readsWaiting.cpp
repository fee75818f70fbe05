/*
 * Counts the living tokens, so any() holds while one exists.
 */
#include "core/readsWaiting.h"

namespace quillet::readsWaiting {

namespace {

int held = 0;

}  // namespace

token::token() { ++held; }

token::~token() { --held; }

bool any() { return held > 0; }

}  // namespace quillet::readsWaiting
