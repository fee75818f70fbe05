/*
 * Turns the held value into text, a number, a flag, a colour or a record without changing it.
 * toString visits the storage with one lambda per kind, so a kind added to the storage needs a
 * lambda here too. The others probe for the kinds they can use and fall back to 0, false, black or
 * null, so asking for the wrong kind is not an error.
 */
#include "core/variant.h"

#include <charconv>

#include "core/stringUtilities.h"

namespace quillet {

namespace {

// Whole numbers as their digits; others in the shortest form that reads back exactly.
QString doubleText(double d) {
  if (d == static_cast<double>(static_cast<int64_t>(d)) && d > -1e15 && d < 1e15)
    return stringUtilities::doubleToString(d);
  char buffer[64];
  // Without a format to_chars writes the shorter of fixed and scientific form: 0.1 gives 0.1, and
  // 1e15, which the limits above leave out, gives 1e+15. It adds no ending zero byte, hence the
  // explicit length.
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, d);
  return QString::fromLatin1(buffer, ec == std::errc() ? end - buffer : 0);
}

template <class... F>
struct overloaded : F... {
  using F::operator()...;
};
// Spelled out for compilers without aggregate deduction (clang before 17).
template <class... F>
overloaded(F...) -> overloaded<F...>;
}  // namespace

QString variant::toString() const {
  return std::visit(
      overloaded{[](std::monostate) { return QString(); }, [](const QString& s) { return s; },
                 [](int32_t i) { return stringUtilities::integerToString(i); },
                 [](bool b) { return b ? QStringLiteral("True") : QStringLiteral("False"); },
                 [](double d) { return doubleText(d); },
                 [](color c) { return QString::asprintf("&h00%02X%02X%02X", c.r, c.g, c.b); },
                 [](const std::shared_ptr<Serializable>&) { return QString(); }},
      v_);
}

double variant::toDouble() const {
  if (auto* d = std::get_if<double>(&v_)) return *d;
  if (auto* i = std::get_if<int32_t>(&v_)) return *i;
  if (auto* b = std::get_if<bool>(&v_)) return *b ? 1 : 0;
  if (auto* s = std::get_if<QString>(&v_)) return stringUtilities::val(*s);
  return 0;
}

int32_t variant::toInt() const {
  if (auto* i = std::get_if<int32_t>(&v_)) return *i;
  return stringUtilities::toInt32(toDouble());
}

bool variant::toBool() const {
  if (auto* b = std::get_if<bool>(&v_)) return *b;
  if (auto* i = std::get_if<int32_t>(&v_)) return *i != 0;
  if (auto* d = std::get_if<double>(&v_)) return *d != 0;
  if (auto* s = std::get_if<QString>(&v_))
    return s->compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
  return false;
}

color variant::toColor() const {
  if (auto* c = std::get_if<color>(&v_)) return *c;
  return {};
}

std::shared_ptr<Serializable> variant::toObject() const {
  if (auto* o = std::get_if<std::shared_ptr<Serializable>>(&v_)) return *o;
  return nullptr;
}

}  // namespace quillet
