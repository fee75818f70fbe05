/*
 * Turns the raw parts of a transcript entry into what is shown: a date into a local moment, names
 * and moment into a header, and mixed line ends into single breaks. The functions keep no state
 * between calls.
 */
#include "mainwindow/transcriptStuff.h"

#include <QLocale>
#include <cmath>

#include "core/dateUtilities.h"

namespace quillet::transcriptStuff {

namespace {
// 10000-01-01 00:00:00 UTC in total seconds: the first moment a four-digit year cannot show.
const double kEndOfYear9999 =
    dateUtilities::dateTimeToTotalSeconds(QDateTime(QDate(10000, 1, 1), QTime(0, 0), Qt::UTC));
}  // namespace

QDateTime entryMoment(double date, const QDateTime& now) {
  // NaN compares false with everything, so the range tests alone would let it through to the
  // conversion.
  if (date == 0 || !std::isfinite(date) || date < 0 || date >= kEndOfYear9999) return now;
  return dateUtilities::totalSecondsToDateTime(date).toLocalTime();
}

QString makeHeader(const QString& from, const std::optional<QStringList>& recipients,
                   const QDateTime& moment, bool showRecipients, bool showTimestamps) {
  const QLocale locale = QLocale::system();
  const QString when = locale.toString(moment.date(), QLocale::ShortFormat) + u' ' +
                       locale.toString(moment.time(), QLocale::ShortFormat);
  // Without a sender the recipients are dropped too, even when they are to be shown.
  if (from.isEmpty()) return showTimestamps ? when + QStringLiteral(": ") : QString();
  QString header = from;
  if (showRecipients && recipients) {
    header += QStringLiteral(" (to ") + recipients->join(u',');
    if (showTimestamps) header += QStringLiteral(" at ") + when;
    header += u')';
  } else if (showTimestamps) {
    header += QStringLiteral(" (") + when + u')';
  }
  return header + QStringLiteral(": ");
}

QString documentText(const QString& text) {
  // Most texts have no CR: they are shared, not copied (a text may be megabytes long).
  if (!text.contains(u'\r')) return text;
  QString out = text;
  // Pairs go first: were each CR replaced before them, "a\r\nb" would end up with two breaks.
  out.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  out.replace(u'\r', u'\n');
  return out;
}

}  // namespace quillet::transcriptStuff
