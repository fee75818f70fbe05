#include "core/logger.h"

#include <QLocale>
#include <QLoggingCategory>

#include "core/betaStuff.h"
#include "core/stringUtilities.h"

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
  betaStuff::guarded([&] {
    const QString line = makeLine(category, text);
    if (level == debugLogLevel) qCInfo(debugLog).noquote() << line;
    if (level > logLevel) return;
    // The file before the view: a view that logs from its own change callback then has its line
    // follow ours in the file as it does in the view.
    if (!file.isEmpty()) writeToFile(line);
    if (myEditField) writeToView(line);
  });
}

QString logger::makeLine(const QString& category, const QString& text) {
  // The date and time change once a second: formatting them costs more than all the rest of an
  // entry, so the text is kept for the second it was made in.
  QDateTime now;
  qint64 ms;
  if (currentDateTime) {
    now = currentDateTime();
    ms = now.toMSecsSinceEpoch();
  } else {
    ms = QDateTime::currentMSecsSinceEpoch();
  }
  const qint64 second = ms >= 0 ? ms / 1000 : (ms - 999) / 1000;
  if (stamp_.isNull() || second != stampSecond_) {
    if (!currentDateTime) now = QDateTime::fromSecsSinceEpoch(second);
    now = now.toLocalTime();
    const QLocale locale = QLocale::system();
    stamp_ = locale.toString(now.date(), QLocale::ShortFormat);
    stamp_ += QLatin1Char('\t');
    // The time is formatted with its date so that a zone name in the long form is the one in
    // force on that day.
    stamp_ += locale.toString(now, locale.timeFormat(QLocale::LongFormat));
    stamp_ += QLatin1Char('\t');
    stampSecond_ = second;
  }
  QString line;
  line.reserve(stamp_.size() + category.size() + 1 + text.size());
  line += stamp_;
  if (!category.isEmpty()) {
    line += category;
    line += QLatin1Char('\t');
  }
  line += text;
  return line;
}

void logger::writeToView(const QString& line) {
  // No character takes less than one unit: a view within the limit in units is within it in
  // characters, and its text is not needed.
  if (myEditField->length() > viewLimit) {
    const QString current = myEditField->text();
    if (characterCount(current) > viewLimit)
      myEditField->removeLeading(startOfLastCharacters(current, viewKeep));
  }
  myEditField->append(line + QLatin1Char('\r'));
}

void logger::writeToFile(const QString& line) {
  if (!fileWriter_ || fileWriter_->path() != file)
    fileWriter_ = std::make_unique<logFile>(file, fileCutPast, fileKeep);
  QByteArray bytes = line.toUtf8();
  bytes.append("\r\n", 2);
  // A file that cannot be written is left as it is; the entry still reaches the view.
  fileWriter_->add(bytes);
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
    } else if (c == 0x2028 || c == 0x2029 || QChar::isSurrogate(c) ||
               (c <= 0xffff && stringUtilities::isDirectionControl(QChar(char16_t(c))))) {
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
