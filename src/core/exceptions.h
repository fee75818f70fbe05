#pragma once
// The kinds of unexpected runtime error that the exception reporter names. Code throws these
// only for real bugs (a broken precondition); errors caused by peers or the disk are values.
#include <stdexcept>

namespace quillet {

struct NilObjectException : std::runtime_error {
  using std::runtime_error::runtime_error;
};
struct TypeMismatchException : std::runtime_error {
  using std::runtime_error::runtime_error;
};
struct IllegalCastException : std::runtime_error {
  using std::runtime_error::runtime_error;
};
struct RegExException : std::runtime_error {
  using std::runtime_error::runtime_error;
};
struct OutOfBoundsException : std::runtime_error {
  using std::runtime_error::runtime_error;
};
struct KeyNotFoundException : std::runtime_error {
  using std::runtime_error::runtime_error;
};
struct StackOverflowException : std::runtime_error {
  using std::runtime_error::runtime_error;
};
// The framework's end-of-program and end-of-thread signals: they pass the reporter unreported.
struct EndException : std::exception {};
struct ThreadEndException : std::exception {};

}  // namespace quillet
