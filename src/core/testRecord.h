#pragma once
// A small record and its factory for tests of anything that stores records: two fields written
// as typed lines, the second of which may hold another record, so records nest.
#include "core/SerializableStuff.h"

namespace quillet {

class testRecord : public Serializable {
 public:
  QString text;
  variant child;
  bool refuse = false;    // unserialize says no, as a record given a text it cannot read does
  bool failText = false;  // its text cannot be made, as when writing it meets a bug

  QString serialize() override { return trySerialize().value_or(QString()); }
  std::optional<QString> trySerialize() override {
    if (failText) return std::nullopt;
    const auto first = SerializableStuff::trySerializeToString(text);
    const auto second = SerializableStuff::trySerializeToString(child);
    if (!first || !second) return std::nullopt;
    return *first + *second;
  }
  bool unserialize(const QString& serialized) override {
    if (refuse) return false;
    QString rest = serialized;
    variant first;
    if (SerializableStuff::unserializeFromString(rest, first, true) == 0) return false;
    text = first.toString();
    SerializableStuff::unserializeFromString(rest, child, true);
    return true;
  }
  QString type() override { return QStringLiteral("testRec"); }
};

// Makes testRecords for "testRec" (refusing ones for "testRefuse") while it lives.
class testRecordFactory : public serializableFactory {
 public:
  testRecordFactory() {
    SerializableStuff::RegisterSerializableFactory("testRec", this);
    SerializableStuff::RegisterSerializableFactory("testRefuse", this);
  }
  std::shared_ptr<Serializable> serializableFactoryNew(const QString& tag) override {
    ++made;
    auto record = std::make_shared<testRecord>();
    record->refuse = tag.compare(QLatin1String("testRefuse"), Qt::CaseInsensitive) == 0;
    return record;
  }
  int made = 0;
};

}  // namespace quillet
