/*
 * Turns property list XML into nested values by recursive descent over one shared stream reader.
 * Each converter call consumes exactly its own element, so the caller's loop can go on to the next
 * sibling.
 */
#include "app/plistStuff.h"

#include <algorithm>
#include <climits>

namespace quillet::plistStuff {

namespace {

// The text of an element with only text inside; the reader ends on its end tag.
QString elementText(QXmlStreamReader& reader) {
  return reader.readElementText(QXmlStreamReader::SkipChildElements);
}

}  // namespace

variant ConvertCFObjectToVariant(QXmlStreamReader& reader, int depth) {
  const auto name = reader.name();
  if (depth > maxDepth) {
    // Skipping the whole element keeps the caller's loop in step. The top element has depth 0, so
    // depth 64 is still converted and 65 gives nil.
    reader.skipCurrentElement();
    return variant();
  }
  if (name == u"string") return variant(elementText(reader));
  if (name == u"integer") {
    bool ok = false;
    const qlonglong number = elementText(reader).trimmed().toLongLong(&ok);
    if (!ok) return variant(int32_t(0));
    // Out-of-range numbers saturate: 3000000000 gives 2147483647.
    return variant(int32_t(std::clamp<qlonglong>(number, INT32_MIN, INT32_MAX)));
  }
  if (name == u"real") return variant(elementText(reader).trimmed().toDouble());
  if (name == u"true" || name == u"false") {
    const bool value = name == u"true";
    reader.skipCurrentElement();
    return variant(value);
  }
  if (name == u"dict") {
    std::shared_ptr<plistDictionary> d;
    ParseCFDictionaryMBS(reader, d, depth);
    return variant(d);
  }
  if (name == u"array") {
    auto array = std::make_shared<plistArray>();
    while (reader.readNextStartElement())
      array->items.append(ConvertCFObjectToVariant(reader, depth + 1));
    return variant(array);
  }
  reader.skipCurrentElement();  // date, data, and whatever else
  return variant();
}

void ParseCFDictionaryMBS(QXmlStreamReader& reader, std::shared_ptr<plistDictionary>& target,
                          int depth) {
  if (!target) target = std::make_shared<plistDictionary>();
  QString key;
  bool haveKey = false;
  while (reader.readNextStartElement()) {
    if (reader.name() == u"key") {
      key = elementText(reader);
      haveKey = true;
      continue;
    }
    const variant value = ConvertCFObjectToVariant(reader, depth + 1);
    if (haveKey) target->d.set(key, value);
    // A key serves one value: a second value without its own key is still converted, to move the
    // reader on, but dropped.
    haveKey = false;
  }
}

variant parsePlist(const QByteArray& xml) {
  QXmlStreamReader reader(xml);
  if (!reader.readNextStartElement() || reader.name() != u"plist") return variant();
  if (!reader.readNextStartElement()) return variant();
  const variant top = ConvertCFObjectToVariant(reader);
  // A file cut off inside the top element gives nil, not a partial dictionary.
  return reader.hasError() ? variant() : top;
}

}  // namespace quillet::plistStuff
