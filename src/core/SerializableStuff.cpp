#include "core/SerializableStuff.h"

#include <QHash>
#include <QStringList>
#include <algorithm>

#include "core/CRLFstuff.h"
#include "core/Dictionary.h"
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

uint8_t component(QStringView text) {
  return static_cast<uint8_t>(
      std::clamp(stringUtilities::toInt32(stringUtilities::val(text.toString())), 0, 255));
}

// Writes the typed line of `value` into `text`; nothing for nil. False only when a record's
// text could not be made (reported where it failed).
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
    const std::optional<QString> serialized = object->trySerialize();
    if (!serialized) return false;
    text = u'o' + object->type() + u'.' + CRLFstuff::CRLFencoder(*serialized);
  }
  return true;
}

// Works on a view of the line: a store reads thousands of records, and copying each line and
// payload before decoding it was most of the cost of reading one.
bool readTypedLine(QStringView text, variant& value) {
  if (text.isEmpty()) return false;
  const QStringView payload = text.mid(1);
  switch (text[0].toLower().unicode()) {
    case u's':
      value = CRLFstuff::CRLFdecoder(payload);
      return true;
    case u'i':
      value = stringUtilities::toInt32(stringUtilities::val(payload.toString()));
      return true;
    case u'b':
      value = payload.compare(QLatin1String("t"), Qt::CaseInsensitive) == 0;
      return true;
    case u'f':
      value = stringUtilities::val(payload.toString());
      return true;
    case u'c': {
      const QList<QStringView> pieces = payload.split(u'.');
      value = pieces.size() == 3
                  ? color{component(pieces[0]), component(pieces[1]), component(pieces[2])}
                  : color{};
      return true;
    }
    case u'o': {
      value = variant();
      const qsizetype dot = payload.indexOf(u'.');
      if (dot < 0) return true;
      auto record = SerializableStuff::NewSerializableObject(payload.left(dot).toString());
      if (!record) return false;
      if (record->unserialize(CRLFstuff::CRLFdecoder(payload.mid(dot + 1)))) value = record;
      return true;
    }
    default:
      return false;
  }
}

// The first CR LF of `text`, or -1. A search for the CR alone is vectorised, where a search for
// the pair is not; records are read a line at a time, so this is on every store's read path.
qsizetype findCRLF(QStringView text) {
  for (qsizetype from = 0;;) {
    const qsizetype cr = text.indexOf(u'\r', from);
    if (cr < 0 || cr + 1 >= text.size()) return -1;
    if (text[cr + 1] == u'\n') return cr;
    from = cr + 1;
  }
}

// typedStringToVariant, also for the lines unserializeFromString reads, reporting under its name.
bool readTypedLineReported(QStringView text, variant& value) {
  try {
    return readTypedLine(text, value);
  } catch (const std::exception& e) {
    betaStuff::betaException(e, QStringLiteral("SerializableStuff.typedStringToVariant"));
    return false;
  }
}

}  // namespace

namespace SerializableStuff {

bool variantToTypedString(const variant& value, QString& text) {
  std::optional<QString> line = typedLine(value);
  if (!line || line->isEmpty()) return false;
  text = std::move(*line);
  return true;
}

std::optional<QString> typedLine(const variant& value) {
  try {
    QString line;
    if (!writeTypedLine(value, line)) return std::nullopt;
    return line;
  } catch (const std::exception& e) {
    betaStuff::betaException(e, QStringLiteral("SerializableStuff.typedLine"));
    return std::nullopt;
  }
}

bool typedStringToVariant(const QString& text, variant& value) {
  return readTypedLineReported(text, value);
}

QString serializeToString(const variant& value) {
  return trySerializeToString(value).value_or(kCRLF);
}

std::optional<QString> trySerializeToString(const variant& value) {
  std::optional<QString> line = typedLine(value);
  if (line) *line += kCRLF;
  return line;
}

int32_t unserializeFromString(QString& text, variant& value, bool consume) {
  try {
    const qsizetype end = findCRLF(text);
    if (end < 0) return 0;
    readTypedLineReported(QStringView(text).left(end), value);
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
      factories().insert(Dictionary::fold(tag), factory);
    else
      factories().remove(Dictionary::fold(tag));
  } catch (const std::exception& e) {
    betaStuff::betaException(e, QStringLiteral("SerializableStuff.registerSerializableFactory"));
  }
}

std::shared_ptr<Serializable> NewSerializableObject(const QString& tag) {
  try {
    serializableFactory* factory = factories().value(Dictionary::fold(tag));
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
