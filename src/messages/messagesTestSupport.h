#pragma once
// For the tests of this folder only: the sender of test messages, a stand-in catalog record and a
// factory of the records the stores hold.

#include "core/SerializableStuff.h"
#include "messages/XJenvelopeDelivery.h"
#include "messages/XJmessage.h"
#include "messages/attachmentsCatalog.h"
#include "messages/fileItem.h"

namespace quillet {

// The sender of the test messages.
inline const messageOrigin kOrigin{QStringLiteral("linux"), QStringLiteral("5.0"),
                                   QStringLiteral("s"), QStringLiteral("Ann")};

// A catalog as the message sees one: a record whose text is one line of "key.value" pairs
// joined by ":".
class testCatalog : public Serializable {
 public:
  explicit testCatalog(QString text = QString()) : text(std::move(text)) {}
  QString serialize() override { return text; }
  bool unserialize(const QString& t) override {
    text = t;
    return true;
  }
  QString type() override { return QStringLiteral("attachmentsCatalog"); }
  QString text;
};

// A text with every character the stores' escapings treat apart, so that shifting its length by
// one puts each of them at a window's edge in turn.
inline QString awkwardText(qsizetype length) {
  static const QString pattern = QStringLiteral(u"a\\\\b\r\nc\rd\n\\n€😀 \\");
  QString text;
  text.reserve(length);
  while (text.size() < length) text += pattern;
  text.truncate(length);
  if (text.endsWith(QChar(0xD83D))) text.chop(1);  // no half character
  return text;
}

// A real catalog holding the pairs of `text`.
inline std::shared_ptr<attachmentsCatalog> catalogOf(const QString& text) {
  auto catalog = std::make_shared<attachmentsCatalog>();
  catalog->unserialize(text);
  return catalog;
}

// Makes records of type `Catalog` for "attachmentsCatalog" while it lives: testCatalogs, or real
// catalogs as the node's factory makes them in the program.
template <class Catalog>
class catalogFactory : public serializableFactory {
 public:
  catalogFactory() { SerializableStuff::RegisterSerializableFactory("attachmentsCatalog", this); }
  std::shared_ptr<Serializable> serializableFactoryNew(const QString&) override {
    return std::make_shared<Catalog>();
  }
};
using testCatalogFactory = catalogFactory<testCatalog>;

// Makes empty messages, envelopes and delivery envelopes for their tags while it lives, as the
// networking and messenger factories do in the program.
class testRecordsFactory : public serializableFactory {
 public:
  testRecordsFactory() {
    for (const char* tag : {"XJme", "XJen", "XJed"})
      SerializableStuff::RegisterSerializableFactory(tag, this);
  }
  std::shared_ptr<Serializable> serializableFactoryNew(const QString& tag) override {
    if (tag.compare(QLatin1String("XJme"), Qt::CaseInsensitive) == 0)
      return std::make_shared<XJmessage>();
    if (tag.compare(QLatin1String("XJen"), Qt::CaseInsensitive) == 0)
      return std::make_shared<XJenvelope>();
    return std::make_shared<XJenvelopeDelivery>();
  }
};

// A chunk list as one text, a bundle shown by its path and length.
inline QByteArray flatten(const encodedChunkList& chunks) {
  QByteArray all;
  for (const encodedChunk& chunk : chunks)
    all += chunk.isFile() ? "[" + chunk.file->path.toUtf8() + " " +
                                QByteArray::number(qint64(chunk.fileLength)) + "]"
                          : chunk.text;
  return all;
}

}  // namespace quillet
