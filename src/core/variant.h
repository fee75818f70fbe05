#pragma once
// The one value type of every dictionary, list and stored line: nil, a string, a 32-bit
// integer, a boolean, a double, a colour or a record. A value is held, never copied: a record is
// a shared pointer, so a record stored in two places is one record.
#include <QString>
#include <cstdint>
#include <memory>
#include <variant>

#include "core/color.h"

namespace quillet {

class Serializable;

class variant {
 public:
  using storage = std::variant<std::monostate, QString, int32_t, bool, double, color,
                               std::shared_ptr<Serializable>>;

  variant() = default;  // nil
  variant(const QString& text) : v_(text) {}
  variant(QString&& text) : v_(std::move(text)) {}
  variant(const char* text) : v_(QString::fromUtf8(text)) {}
  variant(int32_t number) : v_(number) {}
  variant(bool flag) : v_(flag) {}
  variant(double number) : v_(number) {}
  variant(color c) : v_(c) {}
  // A null pointer is nil, so that isObject() always means a record is there.
  template <class T>
  variant(std::shared_ptr<T> object)
      : v_(object ? decltype(v_)(std::shared_ptr<Serializable>(std::move(object)))
                  : decltype(v_)()) {}
  // Other integer widths would silently pick bool or double; ask for the conversion instead.
  variant(int64_t) = delete;
  variant(uint32_t) = delete;
  variant(uint64_t) = delete;

  bool isNil() const { return std::holds_alternative<std::monostate>(v_); }
  bool isString() const { return std::holds_alternative<QString>(v_); }
  bool isInt() const { return std::holds_alternative<int32_t>(v_); }
  bool isBool() const { return std::holds_alternative<bool>(v_); }
  bool isDouble() const { return std::holds_alternative<double>(v_); }
  bool isColor() const { return std::holds_alternative<color>(v_); }
  bool isObject() const { return std::holds_alternative<std::shared_ptr<Serializable>>(v_); }
  bool isNumber() const { return isInt() || isDouble(); }

  // The text form of any value (the conversion lists and joined texts use): a string as it is,
  // numbers as integerToString writes them (a double with a fraction in its shortest exact
  // form), booleans as "True" and "False", a colour as "&h00RRGGBB", nil and records as "".
  QString toString() const;
  // Numbers of any kind: a string is read as the number at its start (stringUtilities::val),
  // a boolean is 1 or 0, anything else 0. toInt cuts a fraction and clamps to the int32 range.
  int32_t toInt() const;
  double toDouble() const;
  // True for true, non-zero numbers and the string "true" in any case; false otherwise.
  bool toBool() const;
  // Black unless the value is a colour.
  color toColor() const;
  // Null unless the value is a record.
  std::shared_ptr<Serializable> toObject() const;
  // The record as a T, or null when it is none or of another class.
  template <class T>
  std::shared_ptr<T> as() const {
    return std::dynamic_pointer_cast<T>(toObject());
  }

  const storage& raw() const { return v_; }

  // Same kind and same value; records are equal only when they are the same record.
  bool operator==(const variant& other) const { return v_ == other.v_; }

 private:
  storage v_;
};

}  // namespace quillet
