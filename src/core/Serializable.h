#pragma once
// A record that can be stored as a typed "o" line: it writes itself as text, reads itself back
// and names its type tag, under which a registered factory re-creates it. By convention
// serialize() writes the fields as lines of SerializableStuff::serializeToString in a fixed
// order and unserialize() reads them back in that order with unserializeFromString.
#include <QString>
#include <optional>

namespace quillet {

class Serializable {
 public:
  virtual ~Serializable() = default;

  virtual QString serialize() = 0;
  // The text serialize() gives, or nothing when it could not be made (the failure already
  // reported): a store then keeps what it held rather than write a text that is not the record.
  // A record whose text can fail overrides this and has serialize() give the empty text then.
  virtual std::optional<QString> trySerialize() { return serialize(); }
  // Fills the record from a text that serialize() wrote; false when it cannot.
  virtual bool unserialize(const QString& text) = 0;
  virtual QString type() = 0;
};

}  // namespace quillet
