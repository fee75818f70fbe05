#include "core/SerializableStuff.h"

#include <QHash>
#include <QStringList>
#include <algorithm>

#include "core/CRLFstuff.h"
#include "core/betaStuff.h"
#include "core/stringUtilities.h"

namespace quillet {

namespace {

const QString kCRLF = QStringLiteral("\r\n");

// folded tag -> factory
// Never destroyed, so that a factory destroyed at exit can still take itself out.
QHash<QString, serializableFactory*>& factories() {
  static auto* table = new QHash<QString, serializableFactory*>;
  return *table;
}

uint8_t component(const QString& text) {
  return static_cast<uint8_t>(
      std::clamp(stringUtilities::toInt32(stringUtilities::val(text)), 0, 255));
}

bool writeTypedLine(const variant& value, QString& text) {
  if (value.isString()) {
    text = u's' + CRLFstuff::CRLFencoder(value.toString());
  } else if (value.isInt()) {
    text = u'i' + stringUtilities::integerToString(value.toInt());
  } else if (value.isBool()) {
    text = value.toBool() ? QStringLiteral("bt") : QStringLiteral("bf");
  } else if (value.isDouble()) {
    text = u'f' + stringUtilities::doubleToString(value.toDouble());
  } else if (value.isColor()) {
    color c = value.toColor();
    text = QStringLiteral("c%1.%2.%3").arg(c.r).arg(c.g).arg(c.b);
  } else if (value.isObject()) {
    auto object = value.toObject();
    text = u'o' + object->type() + u'.' + CRLFstuff::CRLFencoder(object->serialize());
  } else {
    return false;
  }
  return true;
}

bool readTypedLine(const QString& text, variant& value) {
  if (text.isEmpty()) return false;
  const QString payload = text.mid(1);
  switch (text[0].toLower().unicode()) {
    case u's':
      value = CRLFstuff::CRLFdecoder(payload);
      return true;
    case u'i':
      value = stringUtilities::toInt32(stringUtilities::val(payload));
      return true;
    case u'b':
      value = payload.compare(QLatin1String("t"), Qt::CaseInsensitive) == 0;
      return true;
    case u'f':
      value = stringUtilities::val(payload);
      return true;
    case u'c': {
      const QStringList pieces = payload.split(u'.');
      value = pieces.size() == 3
                  ? color{component(pieces[0]), component(pieces[1]), component(pieces[2])}
                  : color{};
      return true;
    }
    case u'o': {
      value = variant();
      const qsizetype dot = payload.indexOf(u'.');
      if (dot < 0) return true;
      auto record = SerializableStuff::NewSerializableObject(payload.left(dot));
      if (!record) return false;
      if (record->unserialize(CRLFstuff::CRLFdecoder(payload.mid(dot + 1)))) value = record;
      return true;
    }
    default:
      return false;
  }
}

}  // namespace

namespace SerializableStuff {

bool variantToTypedString(const variant& value, QString& text) {
  try {
    return writeTypedLine(value, text);
  } catch (const std::exception& e) {
    betaStuff::betaException(e, QStringLiteral("SerializableStuff.variantToTypedString"));
    return false;
  }
}

bool typedStringToVariant(const QString& text, variant& value) {
  try {
    return readTypedLine(text, value);
  } catch (const std::exception& e) {
    betaStuff::betaException(e, QStringLiteral("SerializableStuff.typedStringToVariant"));
    return false;
  }
}

QString serializeToString(const variant& value) {
  try {
    QString line;
    variantToTypedString(value, line);
    return line + kCRLF;
  } catch (const std::exception& e) {
    betaStuff::betaException(e, QStringLiteral("SerializableStuff.serializeToString"));
    return kCRLF;
  }
}

int32_t unserializeFromString(QString& text, variant& value, bool consume) {
  try {
    const qsizetype end = text.indexOf(kCRLF);
    if (end < 0) return 0;
    typedStringToVariant(text.left(end), value);
    if (consume) text.remove(0, end + 2);
    return static_cast<int32_t>(end + 2);
  } catch (const std::exception& e) {
    betaStuff::betaException(e, QStringLiteral("SerializableStuff.unserializeFromString"));
    return 0;
  }
}

void RegisterSerializableFactory(const QString& tag, serializableFactory* factory) {
  try {
    if (factory)
      factories().insert(tag.toCaseFolded(), factory);
    else
      factories().remove(tag.toCaseFolded());
  } catch (const std::exception& e) {
    betaStuff::betaException(e, QStringLiteral("SerializableStuff.registerSerializableFactory"));
  }
}

std::shared_ptr<Serializable> NewSerializableObject(const QString& tag) {
  try {
    serializableFactory* factory = factories().value(tag.toCaseFolded());
    return factory ? factory->serializableFactoryNew(tag) : nullptr;
  } catch (const std::exception& e) {
    betaStuff::betaException(e, QStringLiteral("SerializableStuff.NewSerializableObject"));
    return nullptr;
  }
}

}  // namespace SerializableStuff

serializableFactory::~serializableFactory() {
  factories().removeIf([this](auto it) { return it.value() == this; });
}

}  // namespace quillet
