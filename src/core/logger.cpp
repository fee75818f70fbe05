#include "core/logger.h"

#include <QFile>
#include <QLocale>
#include <QLoggingCategory>
#include <QSaveFile>

#include "core/betaStuff.h"

namespace quillet {

namespace {

Q_LOGGING_CATEGORY(debugLog, "quillet.log")

// Characters are code points: a surrogate pair counts once.
qsizetype characterCount(const QString& s) {
  qsizetype n = 0;
  for (qsizetype i = 0; i < s.size(); ++i) {
    if (!(s[i].isLowSurrogate() && i > 0 && s[i - 1].isHighSurrogate())) ++n;
  }
  return n;
}

// The index at which the last `keep` characters of `s` begin.
qsizetype startOfLastCharacters(const QString& s, qsizetype keep) {
  qsizetype i = s.size();
  for (; keep > 0 && i > 0; --keep) {
    --i;
    if (i > 0 && s[i].isLowSurrogate() && s[i - 1].isHighSurrogate()) --i;
  }
  return i;
}

// In UTF-8 every character has exactly one byte that is not a continuation byte; a stray
// continuation byte in a damaged file simply counts with the character before it.
bool isContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

qsizetype utf8CharacterCount(const QByteArray& bytes) {
  qsizetype n = 0;
  for (char c : bytes) n += isContinuation(c) ? 0 : 1;
  return n;
}

qsizetype startOfLastUtf8Characters(const QByteArray& bytes, qsizetype keep) {
  qsizetype i = bytes.size();
  for (; keep > 0 && i > 0; --keep) {
    --i;
    while (i > 0 && isContinuation(bytes[i])) --i;
  }
  return i;
}

QString hexDigits(char32_t c, int width) {
  return QString::number(uint(c), 16).toUpper().rightJustified(width, QLatin1Char('0'));
}

// Counts nesting, so that a `log` reached again from inside a view's callback leaves the flag
// set for the outer call.
class depthGuard {
 public:
  explicit depthGuard(int& depth) : depth_(depth) { ++depth_; }
  ~depthGuard() { --depth_; }
  depthGuard(const depthGuard&) = delete;
  depthGuard& operator=(const depthGuard&) = delete;

 private:
  int& depth_;
};

}  // namespace

void logger::log(int level, const QString& category, const QString& text) {
  depthGuard guard(depth);
  betaStuff::guarded(QStringLiteral("logger.log"), [&] {
    const QString line = makeLine(category, text);
    if (level == debugLogLevel) qCInfo(debugLog).noquote() << line;
    if (level > logLevel) return;
    // The file before the view: a view that logs from its own change callback then adds its
    // line after ours instead of having it overwritten by our rewrite of the file.
    if (!file.isEmpty()) writeToFile(line);
    if (myEditField) writeToView(line);
  });
}

QString logger::makeLine(const QString& category, const QString& text) const {
  const QDateTime now = currentDateTime().toLocalTime();
  const QLocale locale = QLocale::system();
  QString line = locale.toString(now.date(), QLocale::ShortFormat);
  line += QLatin1Char('\t');
  // The time is formatted with its date so that a zone name in the long form is the one in
  // force on that day.
  line += locale.toString(now, locale.timeFormat(QLocale::LongFormat));
  line += QLatin1Char('\t');
  if (!category.isEmpty()) {
    line += category;
    line += QLatin1Char('\t');
  }
  line += text;
  return line;
}

void logger::writeToView(const QString& line) {
  const QString current = myEditField->text();
  if (current.size() > viewLimit && characterCount(current) > viewLimit) {
    myEditField->removeLeading(startOfLastCharacters(current, viewKeep));
  }
  myEditField->append(line + QLatin1Char('\r'));
}

void logger::writeToFile(const QString& line) {
  QByteArray old;
  QFile existing(file);
  if (existing.exists()) {
    // A log we cannot read is left alone rather than replaced by this one line.
    if (!existing.open(QIODevice::ReadOnly)) return;
    // A file far beyond the limit (written by something else) is read only at its tail: the
    // last `fileKeep` characters lie within their at most four bytes each.
    constexpr qint64 tailBytes = 4 * fileKeep + 3;
    const qint64 size = existing.size();
    if (size > 4 * fileLimit) {
      if (!existing.seek(size - tailBytes)) return;
      old = existing.read(tailBytes);
      qsizetype partial = 0;
      while (partial < old.size() && isContinuation(old[partial])) ++partial;
      old.remove(0, partial);
    } else {
      old = existing.readAll();
    }
    if (existing.error() != QFileDevice::NoError) return;
    existing.close();
    if (old.size() > fileLimit && utf8CharacterCount(old) > fileLimit) {
      old.remove(0, startOfLastUtf8Characters(old, fileKeep));
    }
  }
  QSaveFile out(file);
  if (!out.open(QIODevice::WriteOnly)) return;
  out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  out.write(old);
  out.write(line.toUtf8());
  out.write("\r\n", 2);
  out.commit();
}

QString logger::peerText(const QString& text) {
  // Stops as soon as the limit is passed, so a huge text costs no more than a short one.
  QString out;
  qsizetype characters = 0;
  qsizetype cutUnits = -1;  // where "…" goes if the text turns out too long
  for (qsizetype i = 0; i < text.size();) {
    char32_t c = text[i].unicode();
    qsizetype units = 1;
    if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
      c = QChar::surrogateToUcs4(text[i], text[i + 1]);
      units = 2;
    }
    QString piece;
    if (c == '\t') {
      piece = QStringLiteral("\\t");
    } else if (c == '\r') {
      piece = QStringLiteral("\\r");
    } else if (c == '\n') {
      piece = QStringLiteral("\\n");
    } else if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) {
      piece = QStringLiteral("\\x") + hexDigits(c, 2);
    } else if (c == 0x2028 || c == 0x2029 || QChar::isSurrogate(c)) {
      piece = QStringLiteral("\\u") + hexDigits(c, 4);
    } else {
      piece = text.mid(i, units);
    }
    const qsizetype pieceCharacters = units == 2 ? 1 : piece.size();
    if (cutUnits < 0 && characters + pieceCharacters > peerTextLimit - 1) cutUnits = out.size();
    characters += pieceCharacters;
    if (characters > peerTextLimit) {
      out.truncate(cutUnits);
      out += QChar(0x2026);
      return out;
    }
    out += piece;
    i += units;
  }
  return out;
}

}  // namespace quillet
