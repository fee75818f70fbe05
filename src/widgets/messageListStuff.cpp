#include "widgets/messageListStuff.h"

#include <QLocale>
#include <cmath>

#include "core/dateUtilities.h"
#include "messages/XJenvelopeDelivery.h"

namespace quillet::messageListStuff {

double displayDate(const XJenvelope& envelope) {
  if (auto* delivery = dynamic_cast<const XJenvelopeDelivery*>(&envelope)) {
    if (delivery->delay > 0) return delivery->delay;
  }
  return envelope.date;
}

QString dateKey(double seconds) {
  // A date before 1904 would give a sign that breaks the text order; such dates sort first.
  const double whole = std::floor(seconds);
  if (!(whole > 0)) return QStringLiteral("000000000");
  return QStringLiteral("%1").arg(static_cast<qulonglong>(whole), 9, 10, QLatin1Char('0'));
}

QString attachmentMark(int32_t enclosures) {
  if (enclosures == -1) return {};
  return enclosures == 0 ? QStringLiteral("d") : QStringLiteral("e");
}

QString shortDateTime(double seconds) {
  const QDateTime when = dateUtilities::totalSecondsToDateTime(seconds).toLocalTime();
  const QLocale locale = QLocale::system();
  return locale.toString(when.date(), QLocale::ShortFormat) + QLatin1Char(' ') +
         locale.toString(when.time(), QLocale::ShortFormat);
}

rowCells cellsFor(const XJenvelope& envelope, const std::function<QString(int32_t)>& folderName,
                  const std::function<QString(double)>& dateText) {
  rowCells row;
  const double when = displayDate(envelope);
  row.text[kColStatus] = envelope.status;
  row.text[kColIcon] =
      envelope.iconIndex >= 0 ? QString::number(envelope.iconIndex) : QStringLiteral(" ");
  row.text[kColFolder] = folderName ? folderName(envelope.folderID) : QString();
  row.text[kColWho] = envelope.who;
  row.text[kColDate] = dateText(when);
  row.text[kColNotes] = envelope.subject;
  row.text[kColClip] = attachmentMark(envelope.enclosures);
  row.text[kColID] = envelope.id;
  row.text[kColDateKey] = dateKey(when);
  row.whoItalic = envelope.sentByMe;
  return row;
}

int32_t compareNumbers(qulonglong a, qulonglong b) { return a < b ? -1 : (a > b ? 1 : 0); }

int32_t compareDateKeys(const QString& key1, const QString& key2) {
  // By number: keys of different lengths (dates before 1936, or after 2220) keep their order.
  return compareNumbers(key1.toULongLong(), key2.toULongLong());
}

int32_t compareRows(const QString& text1, const QString& text2, const QString& key1,
                    const QString& key2, int32_t lastDateSortDirection, int32_t direction) {
  return compareRowKeys(text1, text2, key1.toULongLong(), key2.toULongLong(), lastDateSortDirection,
                        direction);
}

int32_t compareRowKeys(const QString& text1, const QString& text2, qulonglong key1, qulonglong key2,
                       int32_t lastDateSortDirection, int32_t direction) {
  const int byText = QString::compare(text1, text2, Qt::CaseInsensitive);
  if (byText < 0) return -1;
  if (byText > 0) return 1;
  return compareNumbers(key1, key2) * lastDateSortDirection * direction;
}

QString widthsString(bool showFolder, int32_t folderWidth, int32_t whoWidth, int32_t dateWidth) {
  return QStringLiteral("0,0,%1,%2,%3,*,18,0,0")
      .arg(showFolder ? folderWidth : 0)
      .arg(whoWidth)
      .arg(dateWidth);
}

QString countText(int32_t rows, int32_t unread) {
  const QString unreadPart =
      unread > 0
          ? QStringLiteral("($1 unread)").replace(QStringLiteral("$1"), QString::number(unread))
          : QString();
  return QStringLiteral("Transcripts: $1 $2")
      .replace(QStringLiteral("$1"), QString::number(rows))
      .replace(QStringLiteral("$2"), unreadPart);
}

QString statusPictureName(const QString& status) {
  static const std::array<std::pair<const char*, const char*>, 9> pictures{{
      {"0", "statusUnread"},
      {"1", "statusStared"},
      {"2", "statusBang"},
      {"3", "statusChecked"},
      {"4", "statusQuestion"},
      {"5", "statusReply"},
      {"10", "statusPending"},
      {"12", "statusRRcheck"},
      {"13", "statusReminder"},
  }};
  for (const auto& [code, name] : pictures) {
    if (status == QLatin1String(code)) return QString::fromLatin1(name);
  }
  return {};
}

}  // namespace quillet::messageListStuff
