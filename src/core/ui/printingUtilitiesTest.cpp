/*
 * Tests the page geometry, the drawing and the page setup text. Most tests use an image of 72 dpi
 * as the page, so that the distances in points can be compared with device units directly. Layout
 * is checked through the list that layoutPages returns, and printing through the pages of a PDF
 * and the dark rows of an image. A document given to layoutPages is changed by it, so tests that
 * print and measure use separate ones.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QFontMetricsF>
#include <QImage>
#include <QLocale>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QTextDocument>

#include "core/ui/printingUtilities.h"
#include "core/ui/uiTestApp.h"
#include "core/ui/textStyling.h"

namespace quillet::printingUtilities {
namespace {

const QString kCallersHeader = "Printed for Ann on $1 $2,  Page: $3";

// A page of 600 by 800 points: one device unit is one point.
QImage pointPage(int width = 600, int height = 800) {
  QImage page(width, height, QImage::Format_RGB32);
  // 2835 dots per metre times 0.0254 is 72.009, which the image reports as 72 dpi.
  page.setDotsPerMeterX(2835);
  page.setDotsPerMeterY(2835);
  return page;
}

QString lines(int count) {
  QStringList l;
  for (int i = 1; i <= count; ++i) l << QString("line %1").arg(i);
  // Joined without a final line break, so the document gets exactly count paragraphs.
  return l.join('\n');
}

class printingUtilitiesTest : public testing::Test {
 protected:
  // Comes first because members are initialised in order, and the application has to exist before
  // fonts and text are used.
  QApplication& app = uiTestApp();
  QImage page = pointPage();
  const QDateTime when = QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9));
  TextAttributes headerStyle{"DejaVu Sans", 9};
};

TEST_F(printingUtilitiesTest, WithoutAHeaderTheBodyStartsFortyDown) {
  // The expected numbers below hold only at this resolution, where a point is one unit.
  ASSERT_EQ(page.logicalDpiY(), 72);
  QTextDocument shortBody("one line");
  const QList<printedPage> one = layoutPages(shortBody, page, "", &headerStyle, 1, when);
  ASSERT_EQ(one.size(), 1);  // fits one block: one page, no further one
  EXPECT_EQ(one[0].header, "");
  EXPECT_EQ(one[0].bodyTop, 40);
  // 800 less the shortening of 50, which is larger than the body's start at 40.
  EXPECT_EQ(one[0].blockHeight, 750);

  QTextDocument longBody(lines(200));
  const QList<printedPage> pages = layoutPages(longBody, page, "", nullptr, 1, when);
  ASSERT_GE(pages.size(), 3);
  for (qsizetype i = 0; i < pages.size(); ++i) {
    EXPECT_EQ(pages[i].bodyTop, 40);
    // The blocks follow one another without gap or overlap: 0, 750, 1500.
    EXPECT_EQ(pages[i].blockTop, i * 750.0);
  }
}

TEST_F(printingUtilitiesTest, HeaderCarriesOneMomentAndEachPagesNumber) {
  QTextDocument body(lines(200));
  const QList<printedPage> pages =
      layoutPages(body, page, kCallersHeader, &headerStyle, alignRight, when);
  ASSERT_GE(pages.size(), 3);
  const QLocale locale = QLocale::system();
  const QString stamp = locale.toString(when.date(), QLocale::LongFormat) + " " +
                        locale.toString(when.time(), QLocale::LongFormat);
  const QFontMetricsF metrics(textStyling::styleFont(headerStyle), &page);
  // Measured with "$3" unreplaced, as layoutPages does, or the two heights could differ.
  const double hh = metrics
                        .boundingRect(QRectF(0, 0, 600, 1e9), Qt::TextWordWrap,
                                      "Printed for Ann on " + stamp + ",  Page: $3")
                        .height();
  ASSERT_GT(hh, 0);
  for (qsizetype i = 0; i < pages.size(); ++i) {
    const QString expected = QString("Printed for Ann on %1,  Page: %2").arg(stamp).arg(i + 1);
    EXPECT_EQ(pages[i].header, expected);
    EXPECT_EQ(pages[i].bodyTop, hh + 40);
    // Once the header is taller than 10, hh + 40 is the larger term and the block ends exactly at
    // 800.
    EXPECT_EQ(pages[i].blockHeight, 800 - std::max(50.0, hh + 40));  // inside the page
    EXPECT_EQ(pages[i].headerAt.y(), hh + 15);
    // Right-aligned: its right end 20 short of the printable width.
    EXPECT_EQ(pages[i].headerAt.x(),
              600 - static_cast<int>(metrics.horizontalAdvance(expected)) - 20);
  }
}

TEST_F(printingUtilitiesTest, PlaceholdersAreReplacedOnceAndAlignmentPlacesTheHeader) {
  QTextDocument body("text");
  const QString header = "$1|$1|$3|$3|x";
  const QString date = QLocale::system().toString(when.date(), QLocale::LongFormat);
  // Only the first "$1" and the first "$3" are replaced; the second of each stays as typed.
  const QString expected = date + "|$1|1|$3|x";
  const double width = static_cast<int>(
      QFontMetricsF(textStyling::styleFont(headerStyle), &page).horizontalAdvance(expected));
  // Alignment 7 stands for the values without a meaning of their own, which fall to the left like
  // 0. The -20 is the header's shift on its own, as x is 0 there.
  struct Case {
    int32_t alignment;
    double x;
  } const cases[] = {{0, -20},
                     {7, -20},
                     {alignRight, 600 - width - 20},
                     {alignCentre, static_cast<int>(300 - width / 2) - 20.0}};
  for (const Case& c : cases) {
    const QList<printedPage> pages =
        layoutPages(body, page, header, &headerStyle, c.alignment, when);
    ASSERT_EQ(pages.size(), 1);
    EXPECT_EQ(pages[0].header, expected);
    EXPECT_EQ(pages[0].headerAt.x(), c.x) << c.alignment;
  }
}

TEST_F(printingUtilitiesTest, APageTooSmallForABlockPrintsNothing) {
  // A height of 50 less the shortening of 50 leaves a block of 0, the largest height that is still
  // refused.
  QImage tiny = pointPage(600, 50);
  QTextDocument body("text");
  EXPECT_TRUE(layoutPages(body, tiny, "", nullptr, 0, when).isEmpty());
}

TEST_F(printingUtilitiesTest, PrintsEveryPageOnAPagedDevice) {
  QByteArray pdf;
  QBuffer out(&pdf);
  out.open(QIODevice::WriteOnly);
  int32_t printed = 0;
  QTextDocument body(lines(200));
  {
    // The writer finishes the PDF when it is destroyed, so the inner scope has to end before pdf
    // is read.
    QPdfWriter writer(&out);
    writer.setResolution(72);
    printed = printPages(body, writer, kCallersHeader, &headerStyle, alignRight, when, Qt::black);
  }
  // A fresh document, so that the count comes from a layout of its own and body stays as printing
  // left it.
  QTextDocument copy(lines(200));
  QBuffer unused;
  QPdfWriter measure(&unused);  // the same page, for the count alone
  measure.setResolution(72);
  EXPECT_EQ(printed, layoutPages(copy, measure, kCallersHeader, &headerStyle, 1, when).size());
  EXPECT_GE(printed, 2);
  // Counts the page objects; the lookahead passes over "/Type /Pages", the node that groups them.
  EXPECT_EQ(QString::fromLatin1(pdf).count(QRegularExpression("/Type /Page\\b(?!s)")), printed);
  EXPECT_EQ(body.toPlainText(), lines(200));  // the field's own text is not laid out anew
}

// The rows of `image` that hold any dark pixel, as [first, last] ranges.
QList<std::pair<int, int>> inkedRows(const QImage& image) {
  QList<std::pair<int, int>> ranges;
  for (int y = 0; y < image.height(); ++y) {
    bool ink = false;
    // The inner loop stops at the first dark pixel; grey values from 128 up, such as faint edges
    // of smoothed letters, do not count.
    for (int x = 0; x < image.width() && !ink; ++x) ink = qGray(image.pixel(x, y)) < 128;
    if (!ink) continue;
    // A row directly below the last range extends it, any other opens a new one: dark rows 5, 6
    // and 9 give {5, 6} and {9, 9}.
    if (!ranges.isEmpty() && ranges.last().second == y - 1)
      ranges.last().second = y;
    else
      ranges.append({y, y});
  }
  return ranges;
}

TEST_F(printingUtilitiesTest, DrawsTheHeaderAboveTheBodyOnThePage) {
  // A new QImage has undefined pixels, which inkedRows could take for ink.
  page.fill(Qt::white);
  QTextDocument body("Body");
  int newPages = 0;
  const int32_t printed = printPages(
      body, page, [&] { return ++newPages, true; }, "Header", &headerStyle, 0, when, Qt::black);
  EXPECT_EQ(printed, 1);
  // The device starts with its first page open, so a single page must not ask for another.
  EXPECT_EQ(newPages, 0);
  QTextDocument again("Body");
  const printedPage laidOut = layoutPages(again, page, "Header", &headerStyle, 0, when)[0];
  const QList<std::pair<int, int>> rows = inkedRows(page);
  // Neither "Header" nor "Body" has a letter with a detached dot, so each line of text forms one
  // unbroken band of rows.
  ASSERT_EQ(rows.size(), 2);
  // Allows 3 units for what the letters draw below the baseline.
  EXPECT_LE(rows[0].second, laidOut.headerAt.y() + 3);  // the header sits on its baseline
  EXPECT_GE(rows[1].first, laidOut.bodyTop);            // the body starts below it
  EXPECT_LT(rows[1].second, laidOut.bodyTop + 20);
}

TEST(printingUtilities, PageSetupTextKeepsPaperOrientationAndMargins) {
  const QPageLayout a4(QPageSize(QPageSize::A4), QPageLayout::Landscape,
                       QMarginsF(10, 20, 30, 40.5), QPageLayout::Point);
  const QPageLayout custom(QPageSize(QSizeF(300, 400), QPageSize::Point, "", QPageSize::ExactMatch),
                           QPageLayout::Portrait, QMarginsF(), QPageLayout::Point);
  // The two layouts take the two ways through the reader: A4 is restored from its id, the custom
  // paper from its width and height. The margin of 40.5 shows that fractions survive.
  for (const QPageLayout& layout : {a4, custom}) {
    const QPageLayout read = pageLayoutFromText(pageSetupText(layout));
    ASSERT_TRUE(read.isValid());
    EXPECT_EQ(read.pageSize().id(), layout.pageSize().id());
    EXPECT_EQ(read.pageSize().size(QPageSize::Point), layout.pageSize().size(QPageSize::Point));
    EXPECT_EQ(read.orientation(), layout.orientation());
    EXPECT_EQ(read.margins(QPageLayout::Point), layout.margins(QPageLayout::Point));
  }
  // In turn: no fields, one field, eight fields where nine are needed, an id above the range, an
  // id below it, and another version mark.
  for (const char* text : {"", "anything", "q1;0;1;1;0;0;0;0", "q1;9999;0;0;0;0;0;0;0",
                           "q1;-1;0;0;0;0;0;0;0", "q2;0;0;0;0;0;0;0;0"}) {
    EXPECT_FALSE(pageLayoutFromText(text).isValid()) << text;
  }
  const QString customId = QString::number(QPageSize::Custom);
  // A custom paper with a width of 0 is refused, although all nine fields are there.
  EXPECT_FALSE(pageLayoutFromText("q1;" + customId + ";0;500;0;0;0;0;0").isValid());
  // Margins that do not fit the page are dropped, not the page.
  const QString a4Id = QString::number(QPageSize::A4);
  // 99999999 hundredths are 999999.99 points, far wider than the paper, so the layout refuses the
  // margins and keeps none.
  const QPageLayout wide = pageLayoutFromText("q1;" + a4Id + ";0;0;0;99999999;0;0;0");
  ASSERT_TRUE(wide.isValid());
  EXPECT_EQ(wide.pageSize().id(), QPageSize::A4);
  EXPECT_EQ(wide.margins(), QMarginsF());
}

}  // namespace
}  // namespace quillet::printingUtilities
