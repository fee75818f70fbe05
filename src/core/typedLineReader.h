#pragma once
// Reads a record's payload, the series of typed lines that its serialize() wrote, one field at a
// time. A record's stored text can be cut short or damaged (an old file, a peer's settings), so
// every read names the value the field takes when its line is missing or not of the field's
// kind, and a read never fails.
#include <QString>
#include <cstdint>

#include "core/variant.h"

namespace quillet {

class typedLineReader {
 public:
  explicit typedLineReader(QString text) : rest_(std::move(text)) {}

  // The next line's value: nil when no line is left or the line is no typed line.
  variant next();

  bool nextBool(bool fallback);
  int32_t nextInt(int32_t fallback);
  QString nextString(const QString& fallback);

 private:
  QString rest_;
};

}  // namespace quillet
