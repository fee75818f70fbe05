#include "messages/storedMessageFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QSet>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>
#include <vector>

#include "core/CRLFstuff.h"
#include "core/SerializableStuff.h"
#include "core/logger.h"
#include "messages/XJmessage.h"
#include "messages/fileDescriptor.h"

namespace quillet {

namespace {

const QString kCRLF = QStringLiteral("\r\n");

QString systemError(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

bool isTextKey(QStringView key) {
  return key.compare(QLatin1String("text"), Qt::CaseInsensitive) == 0;
}

// A line of the storage form as the file holds it, decoded as getM decodes the whole line: the
// line lies between separators, which are whole characters and whole escapes.
QString decodeLine(const char* bytes, qsizetype length) {
  return CRLFstuff::CRLFdecoder(QString::fromUtf8(bytes, length));
}

using pairList = std::vector<std::pair<QString, QString>>;

// The message made from the pairs as getM makes it from the whole storage form.
std::shared_ptr<XJmessage> messageOf(const pairList& pairs) {
  QString form;
  for (const auto& [key, value] : pairs) form += key + kCRLF + value + kCRLF;
  form += QStringLiteral(".") + kCRLF;
  auto message = std::dynamic_pointer_cast<XJmessage>(
      SerializableStuff::NewSerializableObject(QStringLiteral("XJme")));
  if (message) message->unserialize(form);
  return message;
}

// The forward reading of a long file's line.
class forwardReader {
 public:
  using verdict = storedMessageFile::keeping::verdict;
  using kind = storedMessageFile::keeping::kind;

  forwardReader(int fd, qint64 size, const storedMessageFile::limits& sizes)
      : fd(fd), size(size), sizes(sizes), rule(sizes) {}

  bool read(storedMessageFile::head& out, QString& why) {
    QByteArray chunk;
    qint64 at = 0;
    bool prefixSeen = false;
    while (!lineEnded && at < size) {
      const qint64 want = std::min(sizes.window, size - at);
      chunk.resize(want);
      const qint64 got = fileDescriptor::readFullAt(fd, chunk.data(), want, at);
      if (got < 0) {
        why = systemError(errno);
        return false;
      }
      if (got == 0) break;  // cut short behind our back: read as far as it goes
      qint64 from = 0;
      if (!prefixSeen) {
        // Only a line that names a message record is one; anything else is no message, as getM
        // finds it (a line without CR LF, or one of another record).
        if (got < 6 || QByteArray(chunk.constData(), 6).toLower() != "oxjme.")
          return noMessage(out);
        prefixSeen = true;
        from = 6;
        lineStart = 6;
      }
      if (!take(chunk.constData(), got, at, from, why)) return false;
      at += got;
      if (jumped) break;
    }
    if (!lineEnded) return noMessage(out);  // a file cut short holds no whole line
    out.message = messageOf(pairs);
    out.textLeftOut = textLong && out.message;
    out.textBegin = textBegin;
    out.textEnd = textEnd;
    if (out.message) out.valuesLeftOut = std::move(valuesLeftOut);
    out.heldBytes = heldBytes;
    return true;
  }

 private:
  bool noMessage(storedMessageFile::head& out) {
    out = storedMessageFile::head();
    return true;
  }

  // The bytes of `data` from `from` on, which lie at `offset` + their index in the file.
  bool take(const char* data, qint64 n, qint64 offset, qint64 from, QString& why) {
    if (recordEnded) return seekLineEnd(data, n, from);
    for (qint64 i = from; i < n; ++i) {
      const char b = data[i];
      if (pendingBackslash) {
        pendingBackslash = false;
        if (b == 'n') {
          if (!endLine(offset + i - 1, why)) return false;
          if (recordEnded) return seekLineEnd(data, n, i + 1);
          continue;
        }
        appendByte('\\');
        if (b == '\\') {
          appendByte('\\');
          continue;
        }
      } else if (pendingCR) {
        pendingCR = false;
        if (b == '\n') {
          lineEnded = true;
          finishPartialLine();
          return true;
        }
        appendByte('\r');
      }
      if (b == '\\') {
        pendingBackslash = true;
        continue;
      }
      if (b == '\r') {
        pendingCR = true;
        continue;
      }
      // A run of bytes up to a separator or a CR, taken at once: an escaped backslash is two
      // bytes of it, so that a value made of them is not read a byte at a time.
      qint64 j = i + 1;
      for (;;) {
        while (j < n && data[j] != '\\' && data[j] != '\r') ++j;
        if (j + 1 >= n || data[j] != '\\' || data[j + 1] != '\\') break;
        j += 2;
      }
      append(data + i, j - i);
      i = j - 1;
      // However it goes on, the line cannot be read: nothing more of it is taken.
      if (lineVerdict() == verdict::refuse) return refused(why);
    }
    // A long text met in this window: the file's end may give all that follows it.
    tryJump(offset + n);
    return true;
  }

  bool seekLineEnd(const char* data, qint64 n, qint64 from) {
    for (qint64 i = from; i < n; ++i) {
      if (pendingCR && data[i] == '\n') {
        lineEnded = true;
        return true;
      }
      pendingCR = data[i] == '\r';
    }
    return true;
  }

  void append(const char* bytes, qint64 length) {
    lineBytes += length;
    if (!skipping()) current.append(bytes, length);
    if (skipping() && !current.isEmpty()) current.clear();
  }
  void appendByte(char b) { append(&b, 1); }

  // The rule's verdict on the line being read, as long as it has come so far: a verdict that
  // only goes from keep to leave out to refuse as the line grows.
  verdict lineVerdict() const {
    return keyLine ? rule.keyLine(lineBytes) : rule.valueLine(lineKind, lineBytes);
  }
  // A value left out is not kept; its place in the file is.
  bool skipping() const { return !keyLine && lineVerdict() != verdict::keep; }
  bool refused(QString& why) {
    why = keyLine ? QStringLiteral("it holds a key too long to read")
                  : QStringLiteral("it holds a value too long to read");
    return false;
  }

  // A later value of a key replaces an earlier one, as getM reads it.
  void replaced(const QString& key) {
    if (seen.contains(key)) {
      std::erase_if(pairs, [&](const auto& pair) { return pair.first == key; });
      std::erase_if(valuesLeftOut, [&](const auto& value) { return value.key == key; });
    }
    seen.insert(key);
  }
  void keepValue(const QString& key, kind k, qint64 bytes, QString value) {
    rule.take(k, bytes);
    heldBytes += bytes;
    // A long text replaces any "text" before it, as a later value of a key does; a text kept
    // after it replaces it.
    if (k == kind::text) {
      std::erase_if(pairs, [](const auto& pair) { return isTextKey(pair.first); });
      textLong = false;
    }
    replaced(key);
    pairs.emplace_back(key, std::move(value));
  }
  void leaveValueOut(const QString& key, kind k, qint64 begin, qint64 end) {
    if (k == kind::text) {
      std::erase_if(pairs, [](const auto& pair) { return isTextKey(pair.first); });
      textLong = true;
      textBegin = begin + 1;  // after the kind letter
      textEnd = end;
      return;
    }
    replaced(key);
    valuesLeftOut.push_back({key, begin, end});
  }

  bool endLine(qint64 separator, QString& why) {
    const verdict judged = lineVerdict();
    if (judged == verdict::refuse) return refused(why);
    if (keyLine) {
      heldBytes += lineBytes;
      key = CRLFstuff::CRLFdecoder(QString::fromUtf8(current));
      lineKind = storedMessageFile::keeping::kindOf(key);
      if (key == QLatin1String(".")) recordEnded = true;
      keyLine = false;
    } else {
      if (judged == verdict::keep)
        keepValue(key, lineKind, lineBytes, decodeLine(current.constData(), current.size()));
      else
        leaveValueOut(key, lineKind, lineStart, separator);
      keyLine = true;
    }
    current.clear();
    lineBytes = 0;
    lineStart = separator + 2;
    return true;
  }

  // What getM does with a line that ends inside a pair: a key without its value line gets the
  // empty value, a key line not ended is dropped.
  void finishPartialLine() {
    if (!keyLine && !recordEnded) pairs.emplace_back(key, QString());
  }

  // While a long text is being skipped and the file's end lies beyond the next window, reads the
  // pairs after it from there instead of reading on through the text.
  bool tryJump(qint64 position) {
    if (triedJump || keyLine || lineKind != kind::text || !skipping() || pendingBackslash ||
        pendingCR)
      return false;
    if (size - position <= sizes.mostValue + sizes.window + 2) return false;
    triedJump = true;
    qint64 end = 0;
    if (!pairsAtTheEnd(position, end)) return false;
    recordEnded = lineEnded = jumped = true;
    return true;
  }

  // The pairs after a long text whose line runs on past `position`, from the file's end, each
  // judged by the rule as the forward reading would judge it; false, with nothing taken, where
  // the end does not show them as the only ones after it, or one of them is one the reading
  // would refuse (reading on forward, it refuses it there). `textEnd` gets where the text's value
  // ends.
  bool pairsAtTheEnd(qint64 position, qint64& textValueEnd) {
    const qint64 length = sizes.mostValue + sizes.window;
    const qint64 start = size - length;
    if (start <= position) return false;
    QByteArray region(length, Qt::Uninitialized);
    if (fileDescriptor::readFullAt(fd, region.data(), length, start) != length) return false;
    const char* d = region.constData();
    const qsizetype n = region.size();
    // The line ends at the file's end, and nowhere before it in this stretch.
    if (d[n - 2] != '\r' || d[n - 1] != '\n') return false;
    const qsizetype end = n - 2;
    for (const char* cr = d; (cr = static_cast<const char*>(std::memchr(cr, '\r', end - (cr - d))));
         ++cr)
      if (cr[1] == '\n') return false;
    // A boundary of the escaping: no backslash just before it, so none can pair with what follows.
    qsizetype p = 1;
    while (p < end && (d[p - 1] == '\\' || (uchar(d[p]) & 0xC0) == 0x80)) ++p;
    std::vector<qsizetype> separators;
    for (qsizetype i = p; i < end;) {
      const char* slash = static_cast<const char*>(std::memchr(d + i, '\\', end - i));
      if (!slash) break;
      i = slash - d;
      if (i + 1 < end && d[i + 1] == 'n') {
        separators.push_back(i);
        i += 2;
      } else {
        i += (i + 1 < end && d[i + 1] == '\\') ? 2 : 1;
      }
    }
    // The storage form ends in a separator, the line ".", and a separator; before those, whole
    // pairs back to the line that runs in from before, which only the text's can be.
    const size_t m = separators.size();
    if (m < 2 || separators.back() + 2 != end || separators[0] <= sizes.mostValue) return false;
    const auto line = [&](size_t k) {  // the line after separators[k - 1]
      return decodeLine(d + separators[k - 1] + 2, separators[k] - separators[k - 1] - 2);
    };
    if (line(m - 1) != QLatin1String(".")) return false;
    if ((m - 2) % 2 != 0) return false;
    // The "." line is a key line the reading judges too.
    storedMessageFile::keeping judge = rule;
    if (judge.keyLine(1) == verdict::refuse) return false;
    struct found {
      QString key;
      kind k;
      verdict judged;
      qsizetype from, to;  // the value line in the region
    };
    std::vector<found> after;
    for (size_t k = 1; k + 1 < m; k += 2) {
      const qsizetype keyBytes = separators[k] - separators[k - 1] - 2;
      if (judge.keyLine(keyBytes) == verdict::refuse) return false;
      QString key = line(k);
      if (key == QLatin1String(".") || isTextKey(key)) return false;
      const kind valueKind = storedMessageFile::keeping::kindOf(key);
      const qsizetype from = separators[k] + 2, to = separators[k + 1];
      const verdict judged = judge.valueLine(valueKind, to - from);
      if (judged == verdict::refuse) return false;
      if (judged == verdict::keep) judge.take(valueKind, to - from);
      after.push_back({std::move(key), valueKind, judged, from, to});
    }
    // The text's line ends where the pairs begin: it is left out as any long text is.
    textValueEnd = start + separators[0];
    if (textValueEnd < position) return false;
    leaveValueOut(key, kind::text, lineStart, textValueEnd);
    size_t k = 1;
    for (found& f : after) {
      heldBytes += separators[k] - separators[k - 1] - 2;
      if (f.judged == verdict::keep)
        keepValue(f.key, f.k, f.to - f.from, line(k + 1));
      else
        leaveValueOut(f.key, f.k, start + f.from, start + f.to);
      k += 2;
    }
    rule = judge;
    return true;
  }

  int fd;
  qint64 size;
  const storedMessageFile::limits& sizes;
  storedMessageFile::keeping rule;
  pairList pairs;
  QSet<QString> seen;    // the keys of the values met so far
  QByteArray current;    // the line being read, as the file holds it (nothing of a value left out)
  qint64 lineBytes = 0;  // its length in the file
  qint64 lineStart = 0;  // where it starts in the file
  qint64 heldBytes = 0;  // the key lines and kept values, in the file
  QString key;           // the key of the value line being read
  kind lineKind = kind::read;  // its kind
  std::vector<storedMessageFile::head::leftOut> valuesLeftOut;
  bool keyLine = true;
  bool pendingBackslash = false;  // a backslash not yet paired ended the last bytes
  bool pendingCR = false;         // a CR ended the last bytes
  bool lineEnded = false;
  bool recordEnded = false;
  bool triedJump = false;
  bool jumped = false;
  bool textLong = false;
  qint64 textBegin = 0;
  qint64 textEnd = 0;
};

}  // namespace

bool storedMessageFile::valueLeftOut(QStringView key) {
  for (const char* read :
       {"plat", "vers", "fromFlags", "from", "type", "date", "id", "orig", "forward", "hopCount",
        "Mreceived", "encs", "encsMac", "encsCat", "encsCatMac", "ZQtype", "ZQctrlType", "text"})
    if (key.compare(QLatin1String(read), Qt::CaseInsensitive) == 0) return false;
  return true;
}

qint64 storedMessageFile::storedTextBytes(QStringView text) {
  qint64 bytes = 1;  // the kind letter
  const char16_t* t = text.utf16();
  const qsizetype n = text.size();
  for (qsizetype i = 0; i < n; ++i) {
    const char16_t u = t[i];
    if (u < 0x80 && u != u'\\' && u != u'\r') {
      ++bytes;
    } else if (u == u'\\') {
      bytes += 4;
    } else if (u == u'\r' && i + 1 < n && t[i + 1] == u'\n') {
      bytes += 3;
      ++i;
    } else {
      bytes += u < 0x80 ? 1 : (u < 0x800 || QChar::isSurrogate(u)) ? 2 : 3;
    }
  }
  return bytes;
}

qint64 storedMessageFile::storedLineBytes(QStringView line) {
  qint64 bytes = 0;
  const char16_t* t = line.utf16();
  for (qsizetype i = 0, n = line.size(); i < n; ++i) {
    const char16_t u = t[i];
    // A CR LF would be two bytes as "\n" too; a half of a pair of surrogates, half of four.
    bytes += u == u'\\' ? 2 : u < 0x80 ? 1 : (u < 0x800 || QChar::isSurrogate(u)) ? 2 : 3;
  }
  return bytes;
}

storedMessageFile::keeping::kind storedMessageFile::keeping::kindOf(QStringView key) {
  if (isTextKey(key)) return kind::text;
  return valueLeftOut(key) ? kind::leavable : kind::read;
}

storedMessageFile::keeping::verdict storedMessageFile::keeping::keyLine(qint64 bytes) const {
  return bytes > kMostKeyBytes || kept_ + bytes > sizes_.mostKept ? verdict::refuse : verdict::keep;
}

storedMessageFile::keeping::verdict storedMessageFile::keeping::valueLine(kind k,
                                                                          qint64 bytes) const {
  const bool fits = kept_ + bytes <= sizes_.mostKept;
  switch (k) {
    case kind::text:
      // A text of any length reads back: one too long to keep stays in the file.
      return bytes <= sizes_.shortText && fits ? verdict::keep : verdict::leaveOut;
    case kind::leavable:
      if (bytes > sizes_.mostValue) return verdict::refuse;
      return bytes <= sizes_.shortText && leavable_ + bytes <= sizes_.fewKept && fits
                 ? verdict::keep
                 : verdict::leaveOut;
    case kind::read:
      break;
  }
  return bytes <= sizes_.mostValue && fits ? verdict::keep : verdict::refuse;
}

void storedMessageFile::keeping::take(kind k, qint64 bytes) {
  kept_ += bytes;
  if (k == kind::leavable) leavable_ += bytes;
}

storedMessageFile::tally::tally() : tally(limits()) {}

storedMessageFile::tally::tally(const limits& sizes) : rule_(sizes) {}

bool storedMessageFile::tally::add(QStringView key, QStringView value) {
  // A character takes a byte at least: a text of more characters than shortText is long
  // without counting them.
  const qint64 bytes = isTextKey(key) && value.size() > rule_.sizes().shortText
                           ? value.size()
                           : storedLineBytes(value);
  return add(key, bytes);
}

bool storedMessageFile::tally::add(QStringView key, qint64 valueBytes) {
  if (!why_.isEmpty()) return false;
  if (rule_.keyLine(storedLineBytes(key)) == keeping::verdict::refuse)
    return refuse(QStringLiteral("a key too long to keep"));
  const keeping::kind k = keeping::kindOf(key);
  switch (rule_.valueLine(k, valueBytes)) {
    case keeping::verdict::keep:
      rule_.take(k, valueBytes);
      return true;
    case keeping::verdict::leaveOut:
      return true;
    case keeping::verdict::refuse:
      break;
  }
  if (valueBytes > rule_.sizes().mostValue)
    return refuse(QStringLiteral("a value too long to keep, under ") +
                  logger::peerText(key.toString()));
  return refuse(QStringLiteral("values too long to keep"));
}

bool storedMessageFile::tally::end() {
  if (!why_.isEmpty()) return false;
  if (rule_.keyLine(1) == keeping::verdict::refuse)
    return refuse(QStringLiteral("values too long to keep"));
  return true;
}

bool storedMessageFile::tally::refuse(const QString& why) {
  why_ = QStringLiteral("the message holds ") + why;
  return false;
}

bool storedMessageFile::read(int descriptor, head& out, QString& why) {
  return read(descriptor, out, why, limits());
}

bool storedMessageFile::read(int descriptor, head& out, QString& why, const limits& sizes) {
  out = head();
  struct stat info;
  if (::fstat(descriptor, &info) != 0) {
    why = systemError(errno);
    return false;
  }
  const qint64 size = info.st_size;
  // A file no longer than any line the rule leaves out or refuses, nor than all it keeps, holds
  // nothing it would not keep: read whole. Any other is judged line by line.
  const qint64 surelyKept = std::min({sizes.wholeFile, sizes.shortText, sizes.fewKept,
                                      sizes.mostValue, sizes.mostKept, kMostKeyBytes});
  if (S_ISREG(info.st_mode) && size > surelyKept) {
    forwardReader reader(descriptor, size, sizes);
    return reader.read(out, why);
  }
  // Read as getM reads it: whole, up to its first CR LF.
  QByteArray bytes;
  char buffer[65536];
  for (;;) {
    const ssize_t got = ::read(descriptor, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      why = systemError(errno);
      return false;
    }
    if (got == 0) break;
    bytes.append(buffer, got);
    if (bytes.size() > surelyKept) {
      why = QStringLiteral("it grew while it was read");
      return false;
    }
  }
  out.heldBytes = bytes.size();
  QString text = QString::fromUtf8(bytes);
  bytes.clear();
  variant value;
  SerializableStuff::unserializeFromString(text, value, false);
  out.message = value.as<XJmessage>();
  if (!out.message) out.heldBytes = 0;
  return true;
}

bool storedMessageFile::readPath(const QString& path, head& out, QString& why) {
  const int descriptor =
      ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (descriptor < 0) {
    why = systemError(errno);
    return false;
  }
  const bool read = storedMessageFile::read(descriptor, out, why);
  ::close(descriptor);
  return read;
}

}  // namespace quillet
