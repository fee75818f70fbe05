// The archive window over a transcript far longer than its view should show (an archived
// conversation of hundreds of megabytes, scaled down): opened, copied, searched, saved and printed
// without the whole of it going into the view or being made whole for a print.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QTextEdit>

#include "archive/WindowArchives.h"
#include "archive/archiveWindowTestSupport.h"
#include "archive/findState.h"
#include "core/SystemAlerts.h"
#include "core/ui/eventLoopTurns.h"
#include "core/ui/slicedTextInserter.h"

namespace quillet {
namespace {

constexpr double kNow = 3786825600;  // 2024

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
