#include "app/logBacklog.h"

#include <QDir>
#include <QFile>

namespace quillet {

logBacklog::logBacklog(const QString& dataFolder) {
  QFile file(QDir(dataFolder).filePath(QStringLiteral("log")));
  if (!dataFolder.isEmpty() && file.open(QIODevice::ReadOnly))
    held = lineEndsAsInField(QString::fromUtf8(file.readAll()));
}

void logBacklog::setText(const QString& text) { held = lineEndsAsInField(text); }

void logBacklog::removeLeading(qsizetype units) { held.remove(0, qMin(units, held.size())); }

void logBacklog::append(const QString& more) { held += lineEndsAsInField(more); }

QString logBacklog::lineEndsAsInField(const QString& text) {
  // The marks a text field takes for a paragraph break: these, and CR LF as one.
  auto isBreak = [](QChar c) {
    return c == u'\r' || c == u'\n' || c == QChar::ParagraphSeparator || c == QChar(0xFDD0) ||
           c == QChar(0xFDD1);
  };
  auto needsChange = [&](qsizetype at) {
    if (text[at] == u'\r') return at + 1 < text.size() && text[at + 1] == u'\n';
    return isBreak(text[at]);
  };
  qsizetype i = 0;
  while (i < text.size() && !needsChange(i)) ++i;
  if (i == text.size()) return text;  // the usual case: lines that end in CR alone
  QString out;
  out.reserve(text.size());
  out += QStringView(text).left(i);
  for (; i < text.size(); ++i) {
    if (!isBreak(text[i])) {
      out += text[i];
      continue;
    }
    if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
    out += u'\r';
  }
  return out;
}

}  // namespace quillet
