// The wire and storage forms of XJmessage (see XJmessage.h); the wire form is read back by
// XJmessageWireReader.
#include <limits>

#include "core/CRLFstuff.h"
#include "core/SerializableStuff.h"
#include "core/appContext.h"
#include "core/betaStuff.h"
#include "core/exceptions.h"
#include "core/logger.h"
#include "core/stringUtilities.h"
#include "messages/XJmessage.h"
#include "messages/storedMessageFile.h"

namespace quillet {

namespace {

const QString kCRLF = QStringLiteral("\r\n");

enum class pairForm { plain, date, catalog, bundle, typed };

bool keyIs(const QString& key, const char* name) {
  return key.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

pairForm formOf(const QString& key) {
  for (const char* plain : {"plat", "vers", "fromFlags", "from", "type"})
    if (keyIs(key, plain)) return pairForm::plain;
  if (keyIs(key, "date")) return pairForm::date;
  if (keyIs(key, "encsCat") || keyIs(key, "encsCatMac")) return pairForm::catalog;
  if (keyIs(key, "encs") || keyIs(key, "encsMac")) return pairForm::bundle;
  return pairForm::typed;
}

// A reader takes a key line holding "." as a counted line and the line "." as the end, and a CR
// or LF would split the line: such a key would let its value be read as other pairs.
bool carriableKey(const QString& key) {
  return !key.contains(u'.') && !key.contains(u'\r') && !key.contains(u'\n');
}

// Plain and catalog values are written unescaped; a CR LF inside would end the line early and
// turn the rest of the value into pairs of its own.
QString oneLine(QString text) { return text.replace(kCRLF, QStringLiteral(" ")); }

void logEncoding(int level, const QString& text) {
  if (auto* log = theApp().theLog) log->log(level, QStringLiteral("XJmessage"), text);
}

}  // namespace

void XJmessage::addStringToMessage(const QString& text) { addBytesToMessage(text.toUtf8()); }

void XJmessage::addBytesToMessage(const QByteArray& bytes) {
  if (!encodedMessage) encodedMessage = std::make_shared<encodedChunkList>();
  encodedMessageSize += bytes.size();
  if (!encodedMessage->empty() && !encodedMessage->back().isFile())
    encodedMessage->back().text += bytes;
  else
    encodedMessage->push_back(encodedChunk{bytes, nullptr, 0});
}

void XJmessage::addFileToMessage(const std::shared_ptr<fileItem>& file) {
  betaStuff::guarded([&] {
    if (!file) throw NilObjectException("no file");
    appendFileChunk(file, file->length());
  });
}

void XJmessage::appendFileChunk(const std::shared_ptr<fileItem>& file, int64_t length) {
  if (!encodedMessage) encodedMessage = std::make_shared<encodedChunkList>();
  encodedMessageSize += length;
  encodedMessage->push_back(encodedChunk{QByteArray(), file, length});
}

void XJmessage::addPair(const QString& key, const QString& value) {
  addStringToMessage(key + kCRLF + value + kCRLF);
}

void XJmessage::addPair(const QString& key, const std::shared_ptr<fileItem>& file) {
  if (!file) throw NilObjectException("no file");
  // The length is taken once, so that the counted line and the chunk cannot disagree.
  const int64_t length = file->length();
  if (length > std::numeric_limits<int32_t>::max())
    throw OutOfBoundsException("bundle of 2 GiB or more");
  addStringToMessage(key + u'.' + stringUtilities::integerToString(static_cast<int32_t>(length)) +
                     kCRLF);
  appendFileChunk(file, length);
}

void XJmessage::closeMessage() { addStringToMessage(QStringLiteral(".") + kCRLF); }

std::shared_ptr<encodedChunkList> XJmessage::buildEncodedMessage(const QString& /*platform*/,
                                                                 bool pathsOnly) {
  encodedMessage = std::make_shared<encodedChunkList>();
  encodedMessageSize = 0;
  lastEncodeError.clear();
  const auto failed = [&](const QString& why) {
    lastEncodeError = why;
    logEncoding(2, lastEncodeError);
    encodedMessage.reset();
    encodedMessageSize = 0;
    return std::shared_ptr<encodedChunkList>();
  };
  // Sent, a bundle that is not all there would be counted delivered while its receiver gets
  // nothing of it; it goes back to its writer instead.
  if (!pathsOnly) {
    const QString why = whyUnsendable();
    if (!why.isEmpty()) return failed(why);
  }
  // A store keeps only what its reading gives back whole: a message answered as taken must not
  // turn out unreadable once it is filed.
  std::optional<storedMessageFile::tally> readBack;
  if (pathsOnly) readBack.emplace();
  for (int32_t i = 0; i < order.len(); ++i) {
    const QString key = order.get(i).toString();
    if (key.isEmpty()) continue;
    if (!carriableKey(key)) {
      logEncoding(
          2, QStringLiteral("Left out a key that cannot be encoded: ") + logger::peerText(key));
      continue;
    }
    const variant value = get(key);
    QString line;
    switch (formOf(key)) {
      case pairForm::plain:
        line = oneLine(value.toString());
        break;
      case pairForm::date:
        line = stringUtilities::doubleToString(value.toDouble());
        break;
      case pairForm::catalog: {
        if (value.isNil()) continue;
        auto catalog = value.toObject();
        if (!catalog || value.as<fileItem>())
          throw TypeMismatchException("a catalog key holds no catalog");
        line = oneLine(catalog->serialize());
        break;
      }
      case pairForm::bundle: {
        if (value.isNil()) continue;
        auto bundle = value.as<fileItem>();
        if (!bundle) throw TypeMismatchException("a bundle key holds no file");
        if (pathsOnly) {
          line = bundle->absolutePath();
          break;
        }
        addPair(key, bundle);
        continue;
      }
      case pairForm::typed: {
        if (value.as<fileItem>()) continue;  // a file has no typed line
        std::optional<QString> text = SerializableStuff::typedLine(value);
        // Left out, the value would be lost without a word wherever the text goes.
        if (!text)
          return failed(
              QStringLiteral("the value of %1 could not be written").arg(logger::peerText(key)));
        if (text->isEmpty()) continue;
        if (!pathsOnly) {
          // A value passed on is never longer than it came, however its sender escaped it.
          addBytesToMessage(key.toUtf8() + "\r\n" + CRLFstuff::shortEscapes(text->toUtf8()) +
                            "\r\n");
          continue;
        }
        line = std::move(*text);
        break;
      }
    }
    if (readBack) {
      // A mark's typed line is the string's kind letter and the mark.
      const auto marked = markedValueBytes.isEmpty() || !line.startsWith(u's')
                              ? markedValueBytes.cend()
                              : markedValueBytes.constFind(line.mid(1));
      if (!(marked != markedValueBytes.cend() ? readBack->add(key, *marked)
                                              : readBack->add(key, line)))
        return failed(readBack->why());
    }
    addPair(key, line);
  }
  if (readBack && !readBack->end()) return failed(readBack->why());
  closeMessage();
  return encodedMessage;
}

namespace {

// The bytes of a string's typed line with the shortest escapes (CRLFstuff::shortEscaper).
int64_t shortTypedLineBytes(QStringView text) {
  int64_t bytes = 1;  // the kind letter
  const char16_t* t = text.utf16();
  const qsizetype n = text.size();
  for (qsizetype i = 0; i < n; ++i) {
    const char16_t c = t[i];
    if (c < 0x80 && c != u'\\' && c != u'\r') {
      ++bytes;
    } else if (c == u'\\') {
      const char16_t next = i + 1 < n ? t[i + 1] : 0;
      const bool escapes =
          next == u'\\' || next == u'n' || (next == u'\r' && i + 2 < n && t[i + 2] == u'\n');
      bytes += escapes ? 2 : 1;
    } else if (c == u'\r') {
      // A CR LF is "\n", a lone CR itself.
      bytes += i + 1 < n && t[i + 1] == u'\n' ? 2 : 1;
      if (i + 1 < n && t[i + 1] == u'\n') ++i;
    } else {
      bytes += c < 0x800 || QChar::isSurrogate(c) ? 2 : 3;
    }
  }
  return bytes;
}

}  // namespace

XJmessage::wireSizes XJmessage::wireValueSizes() {
  wireSizes sizes;
  for (int32_t i = 0; i < order.len(); ++i) {
    const QString key = order.get(i).toString();
    if (key.isEmpty() || !carriableKey(key)) continue;
    // A key is read as UTF-8 too: a byte of a peer's that is not grows to a character of three.
    sizes.longestKey = std::max<int64_t>(sizes.longestKey, key.toUtf8().size());
    ++sizes.pairs;
    const variant value = get(key);
    int64_t bytes = 0;
    switch (formOf(key)) {
      case pairForm::plain:
        bytes = oneLine(value.toString()).toUtf8().size();
        break;
      case pairForm::date:
        bytes = stringUtilities::doubleToString(value.toDouble()).size();
        break;
      case pairForm::catalog:
        if (auto catalog = value.toObject(); catalog && !value.as<fileItem>())
          bytes = oneLine(catalog->serialize()).toUtf8().size();
        break;
      case pairForm::bundle:
        continue;
      case pairForm::typed:
        if (value.isString()) {
          bytes = shortTypedLineBytes(value.toString());
        } else if (!value.as<fileItem>()) {
          const std::optional<QString> line = SerializableStuff::typedLine(value);
          if (line) bytes = CRLFstuff::shortEscapes(line->toUtf8()).size();
        }
        break;
    }
    sizes.largest = std::max(sizes.largest, bytes);
    sizes.all += bytes;
    if (keyIs(key, "text")) sizes.text = bytes;
  }
  return sizes;
}

XJmessage::wireForm XJmessage::wireFormOf(const QString& key) {
  if (key.isEmpty() || !carriableKey(key)) return wireForm::notCarried;
  switch (formOf(key)) {
    case pairForm::bundle:
      return wireForm::bundle;
    case pairForm::typed:
      return wireForm::typed;
    default:
      return wireForm::asStored;
  }
}

QString XJmessage::whyUnsendable() {
  const QString damage = bundleDamage();
  if (!damage.isEmpty()) return damage;
  // A counted block is a signed 32-bit length; a larger bundle cannot travel.
  for (const char* key : {"encs", "encsMac"})
    if (auto bundle = get(QLatin1String(key)).as<fileItem>();
        bundle && bundle->length() > std::numeric_limits<int32_t>::max())
      return QStringLiteral("attachments of 2 GiB or more cannot be sent");
  return {};
}

QString XJmessage::serialize() { return trySerialize().value_or(QString()); }

std::optional<QString> XJmessage::trySerialize() {
  return betaStuff::guarded(betaStuff::failWith(std::nullopt), [&]() -> std::optional<QString> {
    // Its text is in the store's file: written from here, the message would lose it.
    if (valuesAreStored()) {
      logEncoding(2,
                  QStringLiteral("A message whose values are kept in the store was not written"));
      return std::nullopt;
    }
    const auto chunks = buildEncodedMessage(QStringLiteral("any"), true);
    encodedMessage.reset();
    if (!chunks) return std::nullopt;
    QString text;
    for (const encodedChunk& chunk : *chunks) text += QString::fromUtf8(chunk.text);
    return text;
  });
}

bool XJmessage::unserialize(const QString& text) {
  qsizetype pos = 0;
  for (;;) {
    const qsizetype keyEnd = text.indexOf(kCRLF, pos);
    if (keyEnd < 0) break;
    const QString key = text.mid(pos, keyEnd - pos);
    if (key == u'.') break;
    const qsizetype valueStart = keyEnd + 2;
    const qsizetype valueEnd = text.indexOf(kCRLF, valueStart);
    if (valueEnd < 0) {
      decodeAndSet(key, QString());
      break;
    }
    decodeAndSet(key, text.mid(valueStart, valueEnd - valueStart));
    pos = valueEnd + 2;
  }
  setMesssageTextEncoding();
  return true;
}

void XJmessage::decodeAndSet(const QString& key, const QString& value) {
  betaStuff::guarded([&] {
    switch (formOf(key)) {
      case pairForm::plain:
      case pairForm::date:
        set(key, value);
        break;
      case pairForm::catalog:
        decodeAndSetAttachmentsCatalog(key, value);
        break;
      case pairForm::bundle:
        decodeAndSetAttachments(key, value);
        break;
      case pairForm::typed: {
        variant decoded;
        if (SerializableStuff::typedStringToVariant(value, decoded)) set(key, decoded);
        break;
      }
    }
  });
}

}  // namespace quillet
