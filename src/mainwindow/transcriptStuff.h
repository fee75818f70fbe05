#pragma once
// How a transcript entry reads: its moment and its bold header. Headless, so the table of
// headers can be checked without a window.
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>

namespace quillet::transcriptStuff {

// The moment an entry shows, in local time. `date` is total seconds; 0 means now, and so does a
// date a peer may have sent that is not a finite number from 1904 up to the end of 9999: such a
// date would print as garbage or not at all.
QDateTime entryMoment(double date, const QDateTime& now = QDateTime::currentDateTime());

// The header of an entry, "" for none. `recipients` null means none were given (an empty list is
// given and shows as empty); they are named only with `showRecipients`. The moment shows only
// with `showTimestamps`, as the locale's short date, a blank and its short time.
QString makeHeader(const QString& from, const std::optional<QStringList>& recipients,
                   const QDateTime& moment, bool showRecipients, bool showTimestamps);

// Line ends of any kind (CR LF, CR, LF) as the one paragraph break of the transcript document, so
// that every character of an entry is one position of the document.
QString documentText(const QString& text);

}  // namespace quillet::transcriptStuff
