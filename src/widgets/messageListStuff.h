#pragma once
// What the archive's message list shows and how it orders its rows, apart from any list widget:
// the nine cells of a row made from an envelope, the date key, the comparison of two rows, the
// widths string of its columns and the count text under it.
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <functional>

#include "messages/XJenvelope.h"

namespace quillet::messageListStuff {

// The columns of the list.
inline constexpr int kColStatus = 0;
inline constexpr int kColIcon = 1;
inline constexpr int kColFolder = 2;
inline constexpr int kColWho = 3;
inline constexpr int kColDate = 4;
inline constexpr int kColNotes = 5;
inline constexpr int kColClip = 6;
inline constexpr int kColID = 7;
inline constexpr int kColDateKey = 8;
inline constexpr int kColumns = 9;

// The texts of one row and whether the Who cell is italic.
struct rowCells {
  std::array<QString, kColumns> text;
  bool whoItalic = false;
};

// The time a row is dated by: a delivery envelope's delay when it is above 0, else its date.
double displayDate(const XJenvelope& envelope);
// The seconds as a whole decimal number zero-padded to at least nine digits.
QString dateKey(double seconds);
// "e" for attachments received, "d" for an empty count (0), nothing for -1.
QString attachmentMark(int32_t enclosures);
// The date in the system's short date format, a blank and the time in its short time format.
QString shortDateTime(double seconds);

// The cells of an envelope's row; `folderName` names a folder number (empty when unknown) and
// `dateText` writes the display date.
rowCells cellsFor(const XJenvelope& envelope, const std::function<QString(int32_t)>& folderName,
                  const std::function<QString(double)>& dateText = shortDateTime);

// -1, 0 or 1 as `a` is below, equal to or above `b`.
int32_t compareNumbers(qulonglong a, qulonglong b);
// Compares two date keys by their numbers: -1, 0 or 1.
int32_t compareDateKeys(const QString& key1, const QString& key2);

// Compares two rows sorted by `column` (not the date key, which compares as plain text):
// their texts without regard to case, then, when equal, their date keys, ordered by the last
// direction of the Date column whatever the direction of the sorted column. -1, 0 or 1, before
// the list applies `direction`.
int32_t compareRows(const QString& text1, const QString& text2, const QString& key1,
                    const QString& key2, int32_t lastDateSortDirection, int32_t direction);
// compareRows with the date keys as their numbers.
int32_t compareRowKeys(const QString& text1, const QString& text2, qulonglong key1, qulonglong key2,
                       int32_t lastDateSortDirection, int32_t direction);

// The widths string: nine entries, the Folder column 0 unless `showFolder`, Notes "*".
QString widthsString(bool showFolder, int32_t folderWidth, int32_t whoWidth, int32_t dateWidth);

// "Transcripts: <rows> " followed by the unread part when some rows are unread.
QString countText(int32_t rows, int32_t unread);

// The picture that a status code shows; empty for read (6), aborted (11) and unknown codes.
QString statusPictureName(const QString& status);

}  // namespace quillet::messageListStuff
