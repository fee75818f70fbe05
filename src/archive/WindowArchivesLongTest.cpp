// The archive window over a transcript far longer than its view should show (an archived
// conversation of hundreds of megabytes, scaled down): opened, copied, searched, saved and printed
// without the whole of it going into the view or being made whole for a print.
#include <gtest/gtest.h>
#include <malloc.h>

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QTextEdit>
#include <algorithm>

#include "archive/WindowArchives.h"
#include "archive/archiveWindowTestSupport.h"
#include "archive/findState.h"
#include "core/SystemAlerts.h"
#include "core/ui/eventLoopTurns.h"
#include "core/ui/slicedTextInserter.h"

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer's allocator takes every allocation of the program, Qt's included.
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace quillet {
namespace {

constexpr double kNow = 3786825600;  // 2024

// The memory the whole test program holds allocated at this moment, in bytes.
qint64 heapInUse() {
#if defined(__SANITIZE_ADDRESS__)
  return qint64(__sanitizer_get_current_allocated_bytes());
#else
  const struct mallinfo2 in = mallinfo2();
  return qint64(in.uordblks + in.hblkhd);
#endif
}

// What the readers of stored texts gave, and what the program held meanwhile: the heap in use
// each time one was asked for more (the reader's own work on a piece is done then), above what it
// was when the first was first asked.
struct readings {
  int made = 0;         // readers made
  qsizetype given = 0;  // characters, by all readers
  qint64 heapFrom = -1;
  qint64 heapMost = 0;  // the most above heapFrom
};

// A reader of a stored text that counts into `seen`. A stored text counts its characters on a
// worker from the moment its reader is made; that count is done before the first read here, so
// that the worker's buffers are not taken for what the reader's caller holds.
class measuredSource : public textSource {
 public:
  measuredSource(std::unique_ptr<textSource> text, readings& seen)
      : text(std::move(text)), seen(seen) {
    this->text->size();
  }
  qsizetype size() const override { return text->size(); }
  QString failure() const override { return text->failure(); }
  qint64 utf8Size() const override { return text->utf8Size(); }
  std::unique_ptr<textSource> rest() const override {
    return std::make_unique<measuredSource>(text->rest(), seen);
  }
  QString next(qsizetype most) override {
    const qint64 now = heapInUse();
    if (seen.heapFrom < 0) seen.heapFrom = now;
    seen.heapMost = std::max(seen.heapMost, now - seen.heapFrom);
    QString piece = text->next(most);
    seen.given += piece.size();
    return piece;
  }

 private:
  std::unique_ptr<textSource> text;
  readings& seen;
};

// A transcript of `lines` lines of `width` characters each, numbered, with a CR LF now and then
// among the CRs.
QString longTranscript(int lines, int width) {
  QString text;
  text.reserve(qsizetype(lines) * (width + 2));
  for (int i = 0; i < lines; ++i) {
    QString line = QStringLiteral("line %1 ").arg(i);
    line += QString(width - line.size(), QChar(char16_t(u'a' + i % 26)));
    text += line + (i % 7 == 0 ? QStringLiteral("\r\n") : QStringLiteral("\r"));
  }
  return text;
}

class WindowArchivesLongTest : public ::testing::Test, public archiveWindowFixture {
 public:
  // What the view shows once all of it is in.
  QString shown() {
    eventLoopTurns::turnUntil([&] { return !window->inBoxInserter->pending(); });
    return slicedTextInserter::plainText(*window->inBox->document());
  }
  // What Save As writes, once it is all written, and whether it was written on later turns.
  QByteArray saved(bool* later = nullptr) {
    const QString path = dir.filePath("saved.txt");
    QFile::remove(path);
    window->askSaveFile = [&] { return path; };
    window->cmdSaveAs();
    if (later) *later = !QFile::exists(path);
    eventLoopTurns::turnUntil([&] { return QFile::exists(path); });
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
  }
  // From now on the readers of stored texts count into `seen`; with `firstOnly`, only the first
  // made after `seen` was last cleared.
  void measure(bool firstOnly = false) {
    messenger.readers = [this, firstOnly](std::unique_ptr<textSource> reader) {
      if (firstOnly && seen.made > 0) return reader;
      ++seen.made;
      return std::unique_ptr<textSource>(new measuredSource(std::move(reader), seen));
    };
  }
  readings seen;
  // The text chosen in the view once it is all in.
  QString selection() {
    shown();
    const QTextCursor cursor = window->inBox->textCursor();
    return slicedTextInserter::plainText(*window->inBox->document(), cursor.selectionStart(),
                                         cursor.selectionEnd());
  }
};

// Opened, a long transcript shows its end, within the bound in characters and in lines, after a
// note that says the start is not shown; a copy of all the view shows is as bounded. A text that
// is long only in its file shows whole, as a short one.
TEST_F(WindowArchivesLongTest, aLongTranscriptOpensAtItsEndWithinTheBound) {
  struct {
    int lines, width;
    bool whole;
  } const cases[] = {
      {3000, 1000, false},  // bound by its characters
      {40000, 60, false},   // bound by its lines
      {1000, 400, true},    // 400 Ki characters: over the store's short text, under the view's
  };
  for (const auto& c : cases) {
    const QString text = longTranscript(c.lines, c.width);
    add("a", 1, kNow, text);
    auto& w = open();
    select({"a"});
    w.cmdOpenClose(false);
    const QString view = shown();
    QString asShown = text;
    asShown.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    SCOPED_TRACE(c.lines);
    if (c.whole) {
      EXPECT_FALSE(w.showsStretch());
      EXPECT_TRUE(view.endsWith(QStringLiteral("\n") + asShown));
      continue;
    }
    EXPECT_TRUE(w.showsStretch());
    EXPECT_LE(view.size(), WindowArchives::kShownLimit + 1024);
    EXPECT_LE(w.inBox->document()->blockCount(), WindowArchives::kShownLines + 20);
    EXPECT_TRUE(view.contains("The start of this transcript is not shown"));
    if (c.lines == 3000) checkPicture(w, QStringLiteral("archiveLongTranscript"));
    // The end, exactly.
    const QString note = QStringLiteral("take all of it.]\n");
    const QString end = view.mid(view.indexOf(note) + note.size());
    EXPECT_TRUE(asShown.endsWith(end));
    EXPECT_GT(end.size(), 100'000);
    EXPECT_LE(end.count(u'\n'), WindowArchives::kShownLines);
    EXPECT_FALSE(view.contains("line 0 "));

    w.inBox->setFocus();
    w.inBox->selectAll();
    ASSERT_TRUE(w._editCopy_Action());
    EXPECT_LE(QApplication::clipboard()->text().size(), WindowArchives::kShownLimit + 1024);
  }
}

// Save As writes the whole of a long transcript, open or selected in the list, a piece at a time
// on later turns, as the whole text with its breaks made line feeds.
TEST_F(WindowArchivesLongTest, saveAsWritesTheWholeOfALongTranscript) {
  const QString text = longTranscript(4000, 1000) + QStringLiteral(u"caf\u00e9 end");
  add("a", 1, kNow, text);
  add("b", 1, kNow - 10, "short\rone");
  auto& w = open();
  QString whole = text;
  whole.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');

  select({"a", "b"});
  bool later = false;
  const QByteArray rows = saved(&later);
  EXPECT_TRUE(later);
  const QByteArray expectedRows = QStringLiteral("\n\n").toUtf8() + whole.toUtf8() + "\n\n";
  const qsizetype at = rows.indexOf(expectedRows);
  EXPECT_GT(at, 0);
  EXPECT_EQ(rows.indexOf("Archived on "), 0);
  EXPECT_TRUE(rows.endsWith("\n\nshort\none"));

  select({"a"});
  w.cmdOpenClose(false);
  shown();
  ASSERT_TRUE(w.showsStretch());
  const QByteArray open = saved(&later);
  EXPECT_TRUE(later);
  EXPECT_TRUE(open.startsWith("Archived on "));
  EXPECT_TRUE(open.endsWith("\n\n" + whole.toUtf8()));
  // The header as the list's Save As gives it, and one break less before the text.
  EXPECT_EQ(open, rows.left(at) + "\n" + whole.toUtf8());
}

// Print of a text longer than its bound lays nothing out: it says why and offers Save As, which
// OK takes and Cancel does not. Within the bound it prints as before.
TEST_F(WindowArchivesLongTest, printOverTheBoundRefusesAndOffersSaveAs) {
  add("a", 1, kNow, QString(300, u'x'));
  auto& w = open();
  int printed = 0;
  w.printField = [&](QTextEdit*, const QString&, const QString&, const TextAttributes*, int32_t) {
    ++printed;
  };
  int asked = 0;
  w.askSaveFile = [&] {
    ++asked;
    return QString();
  };
  select({"a"});
  w.printLimit = 200;
  for (const int button : {1, 2}) {
    QStringList shownAlerts;
    const auto was = SystemAlerts::setAlertPresenter([&](const SystemAlerts::alertRequest& r) {
      shownAlerts << r.message + " / " + r.explanation;
      return button;
    });
    w.cmdPrint();
    SystemAlerts::setAlertPresenter(was);
    ASSERT_EQ(shownAlerts.size(), 1);
    EXPECT_TRUE(shownAlerts[0].startsWith("The transcript is too long to print."));
    EXPECT_TRUE(shownAlerts[0].contains("Save As")) << shownAlerts[0].toStdString();
    EXPECT_EQ(asked, 1);  // OK saved; Cancel did nothing more
    EXPECT_EQ(printed, 0);
  }
  w.printLimit = 1000;
  w.cmdPrint();
  EXPECT_EQ(printed, 1);
}

// Print of a long stored text reads no more of it than it may print before it refuses: what it
// reads it holds whole, to lay out.
TEST_F(WindowArchivesLongTest, printOfALongTextReadsNoMoreThanItMayPrint) {
  const QString text = longTranscript(4000, 1000);
  add("a", 1, kNow, text);
  auto& w = open();
  int printed = 0;
  w.printField = [&](QTextEdit*, const QString&, const QString&, const TextAttributes*, int32_t) {
    ++printed;
  };
  w.askSaveFile = [] { return QString(); };
  w.printLimit = 1'000'000;
  measure();
  for (const bool opened : {false, true}) {
    SCOPED_TRACE(opened);
    select({"a"});
    if (opened) {
      w.cmdOpenClose(false);
      shown();
      ASSERT_TRUE(w.showsStretch());
    }
    seen = {};
    alerts.clear();
    w.cmdPrint();
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_TRUE(alerts[0].startsWith("The transcript is too long to print."));
    EXPECT_EQ(printed, 0);
    // Some of what lies past the bound tells it is too long; the rest is never read.
    EXPECT_GT(seen.given, w.printLimit);
    EXPECT_LT(seen.given, text.size() / 2);
    if (opened) w.cmdOpenClose(true);
  }
}

// Find through a long stored text holds a piece of it at a time, never all it has read: a hit at
// the far end of the walk, forward and backward, and none, each read the whole text.
TEST_F(WindowArchivesLongTest, findThroughALongTextHoldsAPieceAtATime) {
  QString text = longTranscript(8000, 1000);
  text.replace(1000, 8, QStringLiteral("firstpin"));
  text.replace(text.size() - 1000, 7, QStringLiteral("lastpin"));
  add("a", 1, kNow, text);
  auto& w = open();
  // The search's reader; the view's that shows the hit comes after.
  measure(true);
  const struct {
    const char* needle;
    int direction;
    bool found;
  } cases[] = {{"lastpin", 1, true}, {"firstpin", -1, true}, {"absent", 1, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.needle);
    select({});
    seen = {};
    beeps = 0;
    w.doFind(c.needle, c.direction);
    EXPECT_EQ(beeps, c.found ? 0 : 1);
    EXPECT_GE(seen.given, text.size() - 2000);
    // A search holds a piece of the text, a few hundred KiB at the most; the whole of it here
    // takes 16 MiB.
    EXPECT_LT(seen.heapMost, 4 * 1024 * 1024) << seen.heapMost;
    if (w.isMessageOpen()) w.cmdOpenClose(true);
    shown();
  }
}

// Find reads a long transcript a piece at a time, and finds what the whole text holds, where it
// holds it: near the end, and near the start where the view showed only the end, which then
// shows the stretch around the hit; Find Again goes on from there, and back.
TEST_F(WindowArchivesLongTest, findShowsHitsAnywhereInALongTranscript) {
  QString text = longTranscript(3000, 1000);
  const qsizetype nearStart = 5000, nearEnd = text.size() - 3000;
  text.replace(nearStart, 6, QStringLiteral("needle"));
  text.replace(nearEnd, 6, QStringLiteral("NEEDLE"));
  add("a", 1, kNow, text);
  add("b", 1, kNow - 10, "no hit here");
  auto& w = open();
  select({"a"});
  w.cmdOpenClose(false);
  shown();
  w.inBox->moveCursor(QTextCursor::Start);
  w.doFind("needle", 1);
  EXPECT_EQ(beeps, 0);
  EXPECT_EQ(selection(), "needle");
  EXPECT_TRUE(w.showsStretch());
  EXPECT_LE(shown().size(), WindowArchives::kShownLimit + 1024);
  // What stands before the hit in the view is what stands before it in the text.
  const QString before = slicedTextInserter::plainText(*w.inBox->document(), 0,
                                                       w.inBox->textCursor().selectionStart());
  EXPECT_TRUE(
      before.endsWith(text.mid(nearStart - 200, 200).replace("\r\n", "\n").replace(u'\r', u'\n')));
  w.doFind("", 1);
  EXPECT_EQ(selection(), "NEEDLE");
  w.doFind("", -1);
  EXPECT_EQ(selection(), "needle");
  EXPECT_LE(shown().size(), WindowArchives::kShownLimit + 1024);
}

// A search of a text read a piece at a time finds what a search of the whole text finds, forward
// and backward, with and without case, across the pieces' edges and CR LF breaks.
TEST_F(WindowArchivesLongTest, aSearchByPiecesFindsWhatTheWholeTextHolds) {
  QString text = longTranscript(400, 500);  // about three pieces
  const qsizetype edge = findState::kSearchPiece;
  for (const qsizetype at : {edge - 3, edge * 2 - 1, qsizetype(10), text.size() - 7})
    text.replace(at, 6, QStringLiteral("NeeDle"));
  text.replace(edge + 100, 9, QStringLiteral("aaaaaaaaa"));
  QString whole = text;
  whole.replace(QStringLiteral("\r\n"), QStringLiteral("\r"));
  for (const QString& needle :
       {QStringLiteral("needle"), QStringLiteral("NeeDle"), QStringLiteral("aaa"),
        QStringLiteral("\rline 33"), QStringLiteral("absent")}) {
    for (const bool cased : {false, true}) {
      for (const int direction : {1, -1}) {
        for (const qsizetype from :
             {qsizetype(0), qsizetype(11), edge - 3, edge + 104, whole.size() - 3, whole.size()}) {
          stringSource pieces(text);
          const qsizetype got = findState::searchSource(pieces, needle, from, direction, cased);
          const int32_t expected =
              findState::searchText(whole, needle, int32_t(from), direction, cased);
          EXPECT_EQ(got, expected)
              << needle.toStdString() << " " << cased << " " << direction << " " << from;
        }
      }
    }
  }
}

}  // namespace
}  // namespace quillet
