#pragma once
#include <QString>
#include <exception>

namespace quillet::betaStuff {

// Reports an unexpected runtime error caught at `place` and ends the program.
void betaException(const std::exception& exception, const QString& place);

}  // namespace quillet::betaStuff
