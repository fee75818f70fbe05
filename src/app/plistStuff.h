#pragma once
// Reading XML property lists into the program's own values. Every element becomes a plain
// value: <string> a string, <integer> a 32-bit integer, <real> a double (also without a
// fraction), <true/> and <false/> booleans, <dict> a plistDictionary, <array> a plistArray;
// <date>, <data> and anything else nil. Dictionaries and arrays are records so that they nest
// as values of each other.
#include <QString>
#include <QXmlStreamReader>
#include <memory>

#include "core/Dictionary.h"
#include "core/Serializable.h"
#include "core/list.h"

namespace quillet {

// A <dict>: keys in the file's order. Never stored in a settings file.
class plistDictionary : public Serializable {
 public:
  Dictionary d;
  QString serialize() override { return QString(); }
  bool unserialize(const QString&) override { return false; }
  QString type() override { return QStringLiteral("plistDictionary"); }
};

// An <array>, in the file's order. Never stored in a settings file.
class plistArray : public Serializable {
 public:
  list items;
  QString serialize() override { return QString(); }
  bool unserialize(const QString&) override { return false; }
  QString type() override { return QStringLiteral("plistArray"); }
};

namespace plistStuff {

// Deeper nesting than this reads as nil: no real list comes near it, and a hostile one must not
// exhaust the stack.
inline constexpr int maxDepth = 64;

// The element whose start tag the reader is on, converted; the reader is left on its end tag.
variant ConvertCFObjectToVariant(QXmlStreamReader& reader, int depth = 0);

// Reads the pairs of the <dict> whose start tag the reader is on into `target`, made when null;
// keys already there are replaced, others stay. The reader is left on the dict's end tag.
void ParseCFDictionaryMBS(QXmlStreamReader& reader, std::shared_ptr<plistDictionary>& target,
                          int depth = 0);

// The top-level element of a whole property list text, converted; nil when it is no property
// list.
variant parsePlist(const QByteArray& xml);

}  // namespace plistStuff
}  // namespace quillet
