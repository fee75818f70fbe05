#pragma once
// Printing the styled text of an edit field page by page under a one-line page header, and the
// page setup dialog whose result the main settings keep as "pageSetup".
//
// Page geometry is in points (1/72 inch) carried over to the printer's resolution: the header's
// baseline lies hh + 15 down and it is drawn 20 left of its aligned place; each page's block of
// the body starts hh + 40 down and is h - 50 high, but never reaches past h; w and h are the
// printable width and height and hh the height of the header (0 without one). The header's
// placeholders "$1" (long date) and "$2" (long time) are replaced once, at the moment the print
// dialog is accepted, "$3" by the page number on each page; each only at its first occurrence.
#include <QDateTime>
#include <QList>
#include <QPageLayout>
#include <QPointF>
#include <QString>
#include <cstdint>
#include <functional>

#include "core/TextAttributes.h"

class QPagedPaintDevice;
class QPaintDevice;
class QTextDocument;
class QTextEdit;

namespace quillet::printingUtilities {

// Header alignment: 1 right, 2 centred, any other value left.
inline constexpr int32_t alignRight = 1;
inline constexpr int32_t alignCentre = 2;

// Shows the print dialog (seeded with `pageSetup`, the platform default when empty) and, when
// the user accepts it, prints `field`'s styled text under `header` (none when empty) in
// `headerStyle` (all its attributes, whatever its flags; the printer's default font when null).
// A cancelled dialog prints nothing. A null field is a bug and goes to the exception reporter.
void printUtilsPrintEditField(QTextEdit* field, const QString& pageSetup, const QString& header,
                              const TextAttributes* headerStyle, int32_t alignment);

// Printing lays a text out whole: text laid out for printing takes about 20 bytes a character
// (measured: 2 Mi characters printed at a peak of some 45 MiB more), and this bound on what is
// printed, in characters, keeps a print well inside 256 MiB.
inline constexpr qsizetype kPrintLimit = 2 * 1024 * 1024;

// Whether a text of `size` characters (-1: more than `limit`, not counted) is too long to print
// under `limit`: if so the caution alert says so and offers Save As instead, and `saveInstead`
// runs when the person clicks OK.
bool printUtilsRefuseLongText(qsizetype size, qsizetype limit,
                              const std::function<void()>& saveInstead);

// Shows the page setup dialog seeded with `pageSetup`; on OK stores the chosen setup back into
// `pageSetup` and returns true, on cancel returns false and leaves it.
bool printUtilsGetPageSetupFromUser(QString& pageSetup);

// The page setup text: paper, orientation and margins. An empty or unreadable text gives an
// invalid layout, which stands for the platform's default.
QString pageSetupText(const QPageLayout& layout);
QPageLayout pageLayoutFromText(const QString& text);

// One printed page as laid out, in the device's units.
struct printedPage {
  QString header;       // empty without a header
  QPointF headerAt;     // the left end of the header's baseline
  double bodyTop = 0;   // where the page's block of the body starts
  double blockTop = 0;  // the top of that block within the laid-out body
  double blockHeight = 0;
};

// Lays `body` out for `device` (its paint device, page size and margin are set here: pass a
// copy) and returns its pages, at least one. Empty when the printable area is too small to hold
// a block.
QList<printedPage> layoutPages(QTextDocument& body, QPaintDevice& device, const QString& header,
                               const TextAttributes* headerStyle, int32_t alignment,
                               const QDateTime& when);

// Prints a copy of `body` on `device` as layoutPages lays it out; `textColor` is the colour of
// text that has none of its own. Returns the number of pages printed.
int32_t printPages(const QTextDocument& body, QPagedPaintDevice& device, const QString& header,
                   const TextAttributes* headerStyle, int32_t alignment, const QDateTime& when,
                   const QColor& textColor);
// The same on any device, starting each page after the first with `newPage` (false stops).
int32_t printPages(const QTextDocument& body, QPaintDevice& device,
                   const std::function<bool()>& newPage, const QString& header,
                   const TextAttributes* headerStyle, int32_t alignment, const QDateTime& when,
                   const QColor& textColor);

}  // namespace quillet::printingUtilities
