/*
 * Prints a styled text document page by page and turns page layouts into text and back. A print
 * runs from printUtilsPrintEditField, which shows the dialog, to printPages, which clones the
 * document, has layoutPages work out every page first and then draws them in order. Layout changes
 * the document it is given, which is why it works on the clone. The setup text written by
 * pageSetupText seeds both dialogs through pageLayoutFromText, and a text that cannot be read
 * leaves the printer at its own default.
 */
#include "core/ui/printingUtilities.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QLocale>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QStringList>
#include <QTextDocument>
#include <QTextEdit>
#include <algorithm>
#include <memory>

#include "core/SystemAlerts.h"
#include "core/appContext.h"
#include "core/betaStuff.h"
#include "core/exceptions.h"
#include "core/logger.h"
#include "core/stringUtilities.h"
#include "core/ui/fontUtilities.h"
#include "core/ui/textStyling.h"

namespace quillet::printingUtilities {

namespace {

// Distances of the page layout, in points.
constexpr double kHeaderShift = 20;
constexpr double kHeaderBaseline = 15;
constexpr double kBodyTop = 40;
constexpr double kBodyShortening = 50;

const QString kSetupVersion = QStringLiteral("q1");

// Replaces a single occurrence; a text without the placeholder comes back unchanged.
QString replaceFirst(QString text, const QString& placeholder, const QString& value) {
  const qsizetype at = text.indexOf(placeholder);
  if (at >= 0) text.replace(at, placeholder.size(), value);
  return text;
}

QFont headerFont(const TextAttributes* headerStyle) {
  return headerStyle ? textStyling::styleFont(*headerStyle) : QFont();
}

// Page setup numbers are kept in hundredths of a point.
QString hundredths(double points) {
  // Adding 0.5 before the cut to an integer rounds to the nearest hundredth: 40.5 points give
  // 4050.5 and are kept as 4050.
  return stringUtilities::integerToString(stringUtilities::toInt32(points * 100 + 0.5));
}

double points(const QString& text) {
  // Dividing by 100.0 keeps the fraction, so "4050" comes back as 40.5.
  return stringUtilities::toInt32(stringUtilities::val(text)) / 100.0;
}

}  // namespace

bool printUtilsRefuseLongText(qsizetype size, qsizetype limit,
                              const std::function<void()>& saveInstead) {
  // A text of exactly the limit still prints: with kPrintLimit, 2097152 characters pass and
  // 2097153 are refused.
  if (size >= 0 && size <= limit) return false;
  const QString holds = size < 0 ? QStringLiteral("It holds more than %1 characters, ").arg(limit)
                                 : QStringLiteral("It holds %1 characters; ").arg(size);
  // The alert comes first in the condition, so it is shown even without a saveInstead; calling an
  // empty std::function would throw.
  if (SystemAlerts::SystemAlert(
          SystemAlerts::cautionAlert, QStringLiteral("The transcript is too long to print."),
          holds + QStringLiteral("at most %1 can be printed. Click OK to save it as a text file "
                                 "with Save As\u2026 instead.")
                      .arg(limit),
          true) &&
      saveInstead)
    saveInstead();
  // The answer is true whether or not the user chose to save, so the caller must not print in
  // either case.
  return true;
}

QList<printedPage> layoutPages(QTextDocument& body, QPaintDevice& device, const QString& header,
                               const TextAttributes* headerStyle, int32_t alignment,
                               const QDateTime& when) {
  fontUtilities::installFontSubstitutions();
  // Device units per point: at 1200 dpi the factor is 16.67, and the 40 points of kBodyTop become
  // about 667 units.
  const double kx = device.logicalDpiX() / 72.0;
  const double ky = device.logicalDpiY() / 72.0;
  const int32_t w = device.width();
  const double h = device.height();
  const QFont font = headerFont(headerStyle);
  const QFontMetricsF metrics(font, &device);
  QString pageHeader;
  double hh = 0;
  if (!header.isEmpty()) {
    const QLocale locale = QLocale::system();
    // Date and time go in once here and are shared by all pages; "$3" stays in the text until the
    // page loop.
    pageHeader = replaceFirst(header, QStringLiteral("$1"),
                              locale.toString(when.date(), QLocale::LongFormat));
    pageHeader = replaceFirst(pageHeader, QStringLiteral("$2"),
                              locale.toString(when.time(), QLocale::LongFormat));
    // The rectangle is as wide as the page and practically unbounded in height, so hh is the
    // height of the header wrapped to the page width, measured with "$3" still in place.
    hh = metrics.boundingRect(QRectF(0, 0, w, 1e9), Qt::TextWordWrap, pageHeader).height();
  }

  // A block of h - 50 under a header taller than 10 points would run past the printable area
  // and lose the page's last lines: the block ends at the bottom of the area at the latest.
  const double bodyTop = hh + kBodyTop * ky;
  // At 72 dpi with h = 800, no header gives 800 - max(50, 40) = 750, while a header 14 high gives
  // 800 - max(50, 54) = 746.
  const double blockHeight = h - std::max(kBodyShortening * ky, bodyTop);
  if (w <= 0 || blockHeight <= 0) return {};

  // The document has to measure its fonts at the device's resolution, so this must come before
  // pageCount below.
  body.documentLayout()->setPaintDevice(&device);
  body.setDocumentMargin(0);
  // The document breaks its text into pages of exactly this height, which lets blockTop be a plain
  // multiple of blockHeight.
  body.setPageSize(QSizeF(w, blockHeight));

  QList<printedPage> pages;
  const int32_t count = std::max(body.pageCount(), 1);
  for (int32_t page = 1; page <= count; ++page) {
    printedPage p;
    if (!header.isEmpty()) {
      p.header =
          replaceFirst(pageHeader, QStringLiteral("$3"), stringUtilities::integerToString(page));
      // Measured per page, since the page number changes the header's width.
      const int32_t width = static_cast<int32_t>(metrics.horizontalAdvance(p.header));
      int32_t x = 0;
      // With w = 600 and a header 200 wide, x is 400 on the right and 200 centred; the shift of 20
      // points is taken off afterwards for every alignment.
      if (alignment == alignRight) x = w - width;
      if (alignment == alignCentre) x = static_cast<int32_t>(w / 2.0 - width / 2.0);
      p.headerAt = QPointF(x - kHeaderShift * kx, hh + kHeaderBaseline * ky);
    }
    p.bodyTop = bodyTop;
    // With blocks of 750, page 3 starts at 1500 in the laid-out body.
    p.blockTop = (page - 1) * blockHeight;
    p.blockHeight = blockHeight;
    pages.append(p);
  }
  return pages;
}

// Only supplies the device's own newPage, so that both overloads share one drawing loop.
int32_t printPages(const QTextDocument& body, QPagedPaintDevice& device, const QString& header,
                   const TextAttributes* headerStyle, int32_t alignment, const QDateTime& when,
                   const QColor& textColor) {
  return printPages(
      body, device, [&device] { return device.newPage(); }, header, headerStyle, alignment, when,
      textColor);
}

int32_t printPages(const QTextDocument& body, QPaintDevice& device,
                   const std::function<bool()>& newPage, const QString& header,
                   const TextAttributes* headerStyle, int32_t alignment, const QDateTime& when,
                   const QColor& textColor) {
  // layoutPages sets the paint device, margin and page size, which would disturb the document on
  // screen if it were not cloned.
  const std::unique_ptr<QTextDocument> copy(body.clone());
  copy->setDefaultFont(body.defaultFont());
  const QList<printedPage> pages = layoutPages(*copy, device, header, headerStyle, alignment, when);
  // Tested before the painter opens the device, so that a page too small for a block starts no
  // print job.
  if (pages.isEmpty()) return 0;
  QPainter painter(&device);
  if (!painter.isActive()) return 0;

  const QFont font = headerFont(headerStyle);
  const QColor headerColor = headerStyle ? QColor(headerStyle->theColor.r, headerStyle->theColor.g,
                                                  headerStyle->theColor.b)
                                         : QColor(Qt::black);
  QAbstractTextDocumentLayout::PaintContext context;
  context.palette.setColor(QPalette::Text, textColor);
  for (qsizetype i = 0; i < pages.size(); ++i) {
    const printedPage& page = pages[i];
    // Opening the painter already began the first page. When the device refuses a new one, i is
    // the number of pages drawn so far: a failure before the third page returns 2.
    if (i > 0 && !newPage()) return static_cast<int32_t>(i);
    if (!page.header.isEmpty()) {
      painter.setFont(font);
      painter.setPen(headerColor);
      painter.drawText(page.headerAt, page.header);
    }
    // The shift and the clip below are for the body alone; restoring them keeps the next page's
    // header in page coordinates.
    painter.save();
    // Moves this page's block to its place: with bodyTop 40 and blockTop 750 the shift is -710, so
    // the body's y of 750 lands at 40.
    painter.translate(0, page.bodyTop - page.blockTop);
    // In the body's coordinates, as the painter is already shifted. The context's clip lets the
    // layout pass over blocks outside it, and the painter's clip cuts off what reaches beyond.
    context.clip = QRectF(0, page.blockTop, device.width(), page.blockHeight);
    painter.setClipRect(context.clip);
    copy->documentLayout()->draw(&painter, context);
    painter.restore();
  }
  return static_cast<int32_t>(pages.size());
}

void printUtilsPrintEditField(QTextEdit* field, const QString& pageSetup, const QString& header,
                              const TextAttributes* headerStyle, int32_t alignment) {
  try {
    // Thrown inside the try block, so it ends in the handler below and does not reach the caller.
    if (!field) throw NilObjectException("no edit field to print");
    QPrinter printer(QPrinter::HighResolution);
    const QPageLayout layout = pageLayoutFromText(pageSetup);
    if (layout.isValid()) printer.setPageLayout(layout);
    QPrintDialog dialog(&printer, nullptr);
    if (dialog.exec() != QDialog::Accepted) return;
    // Every page carries the moment the user accepted the dialog.
    const QDateTime when = QDateTime::currentDateTime();
    // Zero pages mean that layoutPages found no room or the painter did not start; this is only
    // logged, without an alert.
    if (printPages(*field->document(), printer, header, headerStyle, alignment, when,
                   field->palette().color(QPalette::Text)) == 0) {
      if (auto* l = theApp().theLog) {
        l->log(3, QStringLiteral("print"),
               QStringLiteral("nothing printed: the printer could not be opened or its page is "
                              "too small"));
      }
    }
  } catch (const std::exception& e) {
    betaStuff::betaException(e, QStringLiteral("printEditField"));
  }
}

bool printUtilsGetPageSetupFromUser(QString& pageSetup) {
  QPrinter printer(QPrinter::HighResolution);
  const QPageLayout layout = pageLayoutFromText(pageSetup);
  if (layout.isValid()) printer.setPageLayout(layout);
  QPageSetupDialog dialog(&printer, nullptr);
  if (dialog.exec() != QDialog::Accepted) return false;
  // Assigned only after the dialog was accepted, so a cancel leaves the caller's text as it was.
  pageSetup = pageSetupText(printer.pageLayout());
  return true;
}

QString pageSetupText(const QPageLayout& layout) {
  if (!layout.isValid()) return QString();
  const QSizeF size = layout.pageSize().size(QPageSize::Point);
  const QMarginsF margins = layout.margins(QPageLayout::Point);
  // pageLayoutFromText reads these nine fields by position, so a change of their order or number
  // has to be made there too. Landscape with margins 10, 20, 30 and 40.5 ends in
  // "1;1000;2000;3000;4050".
  return QStringList{kSetupVersion,
                     stringUtilities::integerToString(layout.pageSize().id()),
                     hundredths(size.width()),
                     hundredths(size.height()),
                     stringUtilities::integerToString(layout.orientation()),
                     hundredths(margins.left()),
                     hundredths(margins.top()),
                     hundredths(margins.right()),
                     hundredths(margins.bottom())}
      .join(u';');
}

QPageLayout pageLayoutFromText(const QString& text) {
  const QStringList parts = text.split(u';');
  if (parts.size() != 9 || parts[0] != kSetupVersion) return QPageLayout();
  const int32_t id = stringUtilities::toInt32(stringUtilities::val(parts[1]));
  // The range is checked before the number is cast to the enumeration below.
  if (id < 0 || id > QPageSize::LastPageSize) return QPageLayout();
  QPageSize size;
  // Only a custom paper takes its size from the text; for the others the id decides and fields 2
  // and 3 are ignored.
  if (id == QPageSize::Custom) {
    const QSizeF custom(points(parts[2]), points(parts[3]));
    if (!(custom.width() > 0 && custom.height() > 0)) return QPageLayout();
    // ExactMatch keeps a custom size from being swapped for a standard paper of nearly the same
    // size.
    size = QPageSize(custom, QPageSize::Point, QString(), QPageSize::ExactMatch);
  } else {
    size = QPageSize(static_cast<QPageSize::PageSizeId>(id));
  }
  if (!size.isValid()) return QPageLayout();
  // Any value but 1 reads as portrait.
  const auto orientation =
      stringUtilities::val(parts[4]) == 1 ? QPageLayout::Landscape : QPageLayout::Portrait;
  // Negative margins are raised to 0.
  const QMarginsF margins(std::max(points(parts[5]), 0.0), std::max(points(parts[6]), 0.0),
                          std::max(points(parts[7]), 0.0), std::max(points(parts[8]), 0.0));
  QPageLayout layout(size, orientation, QMarginsF(), QPageLayout::Point);
  layout.setMargins(margins);  // refused, and left at none, when they do not fit the page
  return layout;
}

}  // namespace quillet::printingUtilities
