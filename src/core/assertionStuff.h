#pragma once
// Statements of what the code expects. Both have no effect: the condition is not tested and
// nothing is reported. They are named assertTrue and assertNotNil rather than assert because
// <cassert> defines assert as a macro, which would expand even after "assertionStuff::".
#include <QString>

namespace quillet::assertionStuff {

inline void assertTrue(bool /*condition*/, const QString& /*message*/) {}

template <class Value>
void assertNotNil(const Value& /*value*/, const QString& /*message*/) {}

}  // namespace quillet::assertionStuff
