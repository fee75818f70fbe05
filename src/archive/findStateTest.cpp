#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTextBlock>
#include <QTextEdit>
#include <QTimer>

#include "archive/archiveWindowTestSupport.h"
#include "archive/findState.h"
#include "core/dateUtilities.h"
#include "core/ui/eventLoopTurns.h"
#include "core/ui/slicedTextInserter.h"
#include "widgets/bevelPopUp.h"

namespace quillet {
namespace {

constexpr double kNow = 3786825600;

TEST(findStateText, matchesByDirectionAndCase) {
  const QString big = QString(45000, 'x') + "needle" + QString(5000, 'y');
  struct {
    QString text, needle;
    int32_t from, direction;
    bool matchCase;
    int32_t at;
  } cases[] = {
      {"aaaa", "aa", 0, 1, false, 0},
      {"aaaa", "aa", 2, 1, false, 2},
      {"aaaa", "aa", 3, 1, false, -1},
      {"aaaa", "aa", 4, -1, false, 2},  // never overlapping
      {"aaaa", "aa", 2, -1, false, 0},
      {"aaaa", "aa", 1, -1, false, -1},
      {"Hello", "hello", 0, 1, false, 0},
      {"Hello", "hello", 0, 1, true, -1},
      {"abc", "c", 99, -1, false, 2},
      {"abc", "a", -5, 1, false, 0},  // clamped
      {big, "NEEDLE", static_cast<int32_t>(big.size()), -1, false, 45000},
      {"abc", "", 0, 1, false, -1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(findState::searchText(c.text, c.needle, c.from, c.direction, c.matchCase), c.at)
        << c.text.left(10).toStdString() << " " << c.needle.toStdString() << " " << c.from;
  }
}

class findStateTest : public ::testing::Test, public archiveWindowFixture {
 protected:
  // In: a (newest), b; Work: c; Trash: t. Every text holds "common".
  void SetUp() override {
    add("a", 1, kNow, "common alpha");
    add("b", 1, kNow - 10, "common beta Needle");
    work = folders.newFolder("Work");
    messenger.names[work] = "Work";
    add("c", work, kNow - 20, "common gamma needle", "a needle note");
    add("t", 3, kNow - 30, "common trash needle");
    open();
  }
  QString selected() { return window->message_lb->getSelectedMessageID(); }
  QString found() { return window->inBox->textCursor().selectedText(); }
  int32_t work = 0;
};

TEST_F(findStateTest, walksTheFoldersInMenuOrderAndWrapsBackToItsStart) {
  auto& w = *window;
  w.doFind("needle", 1);
  EXPECT_EQ(w.folderCaption(), "In");
  EXPECT_EQ(selected(), "b");
  EXPECT_TRUE(w.isMessageOpen());
  EXPECT_EQ(found(), "Needle");
  w.doFind("", 1);  // the Trash comes before the user's folders
  EXPECT_EQ(w.folderCaption(), "Trash");
  EXPECT_EQ(selected(), "t");
  w.doFind("", 1);
  EXPECT_EQ(w.folderCaption(), "Work");
  EXPECT_EQ(selected(), "c");
  EXPECT_EQ(beeps, 0);
  const int32_t inNotes = w.inBox->textCursor().selectionStart();
  w.doFind("", 1);  // the header's notes first, then the text
  EXPECT_EQ(selected(), "c");
  EXPECT_GT(w.inBox->textCursor().selectionStart(), inNotes);
  EXPECT_EQ(beeps, 0);
  w.doFind("", 1);  // round again to the start: the pass ends where it last found
  EXPECT_EQ(beeps, 1);
  EXPECT_EQ(w.folderCaption(), "Work");
  EXPECT_EQ(selected(), "c");
  const int64_t steps = w.lastSearch()->steps;
  EXPECT_LE(steps, 12);
  w.doFind("", 1);  // a new pass finds the same hits again
  EXPECT_EQ(beeps, 1);

  // Backward from where the user is, and with the case to match.
  w.cmdLoadFolder("In");
  prefs.set("findMatchCase", variant(true));
  w.doFind("needle", -1);
  EXPECT_EQ(w.folderCaption(), "Work");
  const int32_t inText = w.inBox->textCursor().selectionStart();
  w.doFind("", -1);  // from the text's end: the text, then the notes
  EXPECT_LT(w.inBox->textCursor().selectionStart(), inText);
  w.doFind("", -1);
  EXPECT_EQ(w.folderCaption(), "Trash");
  w.doFind("", -1);  // "Needle" in b does not match
  EXPECT_EQ(beeps, 2);
  EXPECT_EQ(w.folderCaption(), "Trash");
}

TEST_F(findStateTest, notesModeLooksOnlyAtTheNotesAndLeavesTheViewClosed) {
  prefs.set("findSubjectsOnly", variant(true));
  auto& w = *window;
  w.doFind("NOTE", 1);
  EXPECT_EQ(w.folderCaption(), "Work");
  EXPECT_EQ(selected(), "c");
  EXPECT_FALSE(w.isMessageOpen());
  w.doFind("", 1);  // the same row is not found twice in a row
  EXPECT_EQ(beeps, 1);
  EXPECT_EQ(selected(), "c");
}

TEST_F(findStateTest, thePassEndsWhateverTheFoldersDoMeanwhile) {
  auto& w = *window;
  // A hit in the start folder, then the start folder loses rows and a folder goes.
  w.doFind("alpha", 1);
  ASSERT_EQ(selected(), "a");
  messenger.envelopes.delete_("b");
  w.message_lb->messageIDwasDeleted("b");
  messenger.envelopes.delete_("c");
  folders.delete_("Work");
  w.setupFoldersMenus(w.folderCaption());
  const int64_t before = w.lastSearch()->steps;
  w.doFind("", 1);
  EXPECT_EQ(beeps, 1);
  EXPECT_LE(w.lastSearch()->steps - before, 5);
  EXPECT_EQ(selected(), "a");
  EXPECT_EQ(w.folderCaption(), "In");
}

TEST_F(findStateTest, listingALargeArchiveLetsTheLoopTurnBeforeTheFirstRow) {
  // Enough transcripts in another folder that listing them from the disk takes longer than a
  // slice: peers must be answered while the pass is still being listed.
  for (int i = 0; i < 1500; ++i)
    add(QString::number(100000 + i), work, kNow - 100 - i, "common filler");
  messenger.envelopes.clearCache();
  findState search("absent", *window);
  int64_t stepsAtFirstTurn = -1;
  QTimer turn;
  turn.setInterval(0);
  QObject::connect(&turn, &QTimer::timeout, [&] {
    if (stepsAtFirstTurn < 0) stepsAtFirstTurn = search.steps;
  });
  turn.start();
  EXPECT_FALSE(search.find(1));
  EXPECT_EQ(stepsAtFirstTurn, 0);
  EXPECT_EQ(search.steps, 1504);
}

TEST_F(findStateTest, anEmptyTextStartsNothingAndFindAgainNeedsASearch) {
  auto& w = *window;
  w.doFind("", 1);
  EXPECT_EQ(w.lastSearch(), nullptr);
  EXPECT_EQ(beeps, 0);
  findState empty("", w);
  EXPECT_FALSE(empty.find(1));
  EXPECT_EQ(empty.steps, 0);
  // A walk already running refuses another.
  w.doFind("common", 1);
  w.lastSearch()->running = true;
  w.doFind("", 1);
  EXPECT_EQ(selected(), "a");
  w.lastSearch()->running = false;
}

TEST_F(findStateTest, hitsAfterCRLFLineEndsAreMarkedWhereTheyStand) {
  auto& w = *window;
  add("d", 1, kNow + 10, "one\r\ntwo needle\r\n\r\nthree NEEDLE\rfour\nneedle.");
  w.cmdLoadFolder("In");
  const QStringList expected{"needle", "NEEDLE", "needle"};
  for (int i = 0; i < 3; ++i) {
    w.doFind(i == 0 ? "needle" : "", 1);
    EXPECT_EQ(selected(), "d") << i;
    EXPECT_EQ(found(), expected[i]) << i;
  }
  w.doFind("", -1);  // backward from the last hit
  EXPECT_EQ(found(), "NEEDLE");
  w.doFind("", -1);
  EXPECT_EQ(found(), "needle");
  EXPECT_TRUE(w.inBox->textCursor().block().text().startsWith("two"));
}

// The view shows a line without a blank cut every so many characters, each cut a break of its
// own: hits after the cuts, and one across a cut, are marked where they stand, forward and back,
// and each Find Again goes on from the hit, not from where it would be without the breaks.
TEST_F(findStateTest, hitsInALongUnbrokenLineAreMarkedWhereTheyStand) {
  auto& w = *window;
  QString line = eventLoopTurns::unbrokenLine(6000);
  const int hits[] = {2045, 3000, 3006, 5000};  // the first across the cut at 2048
  for (const int at : hits) line.replace(at, 6, QStringLiteral("needle"));
  add("d", 1, kNow + 10, line);
  w.cmdLoadFolder("In");
  auto marked = [&] {
    // The message goes in by slices, and its hit is marked once it is all in.
    eventLoopTurns::turnUntil([&] { return !w.inBoxInserter->pending(); });
    const QTextCursor cursor = w.inBox->textCursor();
    return slicedTextInserter::plainText(*w.inBox->document(), cursor.selectionStart(),
                                         cursor.selectionEnd())
        .toStdString();
  };
  // What stands before the hit in the view, as the text has it.
  auto before = [&] {
    return slicedTextInserter::plainText(*w.inBox->document(), 0,
                                         w.inBox->textCursor().selectionStart())
        .section(u'\n', -1);
  };
  for (int i = 0; i < 4; ++i) {
    w.doFind(i == 0 ? "needle" : "", 1);
    EXPECT_EQ(selected(), "d") << i;
    EXPECT_EQ(marked(), "needle") << i;
    EXPECT_EQ(before().size(), hits[i]) << i;
  }
  for (int i = 2; i >= 0; --i) {
    w.doFind("", -1);
    EXPECT_EQ(marked(), "needle") << i;
    EXPECT_EQ(before().size(), hits[i]) << i;
  }
  EXPECT_EQ(beeps, 0);
}

TEST_F(findStateTest, findInNextFolderBeginsThere) {
  auto& w = *window;
  w.doFind("common", 1);
  EXPECT_EQ(selected(), "a");
  w.ToolsFindInNextFolder_Action();
  EXPECT_EQ(w.folderCaption(), "Trash");
  EXPECT_EQ(selected(), "t");
  modifiers = Qt::ShiftModifier;  // backward: the folder before
  w.ToolsFindInNextFolder_Action();
  EXPECT_EQ(w.folderCaption(), "In");
}

// Every hit of whole passes, as "id:found text", over rows that read from their files in several
// ways: non-ASCII letter case, CR LF line ends, a note, a message file that cannot be read, one
// that holds no message, one that is missing, and enough rows that hits fall on both sides of
// wherever the walk cuts its read-ahead.
class findStateHitsTest : public ::testing::Test, public archiveWindowFixture {
 protected:
  void SetUp() override {
    double date = kNow;
    auto next = [&](const QString& id, int32_t folder, const QString& text,
                    const QString& note = QString()) { add(id, folder, date -= 10, text, note); };
    next("a", 1, QString::fromUtf8("Été à Paris, ÉTÉ chaud, été"));
    next("b", 1, QString::fromUtf8("Straße STRASSE strasse"));
    next("c", 1, QString::fromUtf8("Kelvin: 5 \u212A, 5 k"), "Kelvin note");
    next("d", 1, QString::fromUtf8("σίσυφος ΣΊΣΥΦΟΣ σίσυφοσ"));
    next("e", 1, "one\r\ntwo needle\r\n\r\nthree", "a note");
    next("f", 1, "unread needle");
    next("g", 1, "garbage needle");
    next("h", 1, "missing needle");
    for (int i = 0; i < 9; ++i)
      next(QString("n%1").arg(i), 1, i % 4 == 2 ? "filler needle" : "filler");
    work = folders.newFolder("Work");
    messenger.names[work] = "Work";
    next("w0", work, "needle work");
    next("w1", work, "nothing");
    next("t0", 3, "Needle in the trash");
    // f: a folder where its file should be; g: a file that holds no message; h: no file.
    const QString messages = dir.filePath("messages");
    QFile::remove(messages + "/f");
    QDir(messages).mkdir("f");
    QFile garbage(messages + "/g");
    ASSERT_TRUE(garbage.open(QIODevice::WriteOnly | QIODevice::Truncate));
    garbage.write("szebra needle\r\n");
    garbage.close();
    QFile::remove(messages + "/h");
    messenger.messages.init();
    open();
  }

  QStringList pass(const QString& needle, bool matchCase, int32_t direction, int32_t ahead) {
    prefs.set("findMatchCase", variant(matchCase));
    window->cmdLoadFolder("In");
    if (direction < 0) select({rows().last()});
    findState search(needle, *window);
    search.rowsAhead = ahead;
    QStringList hits;
    for (bool found = search.find(direction); found && hits.size() < 60;
         found = search.findAgain(direction)) {
      hits << window->message_lb->getSelectedMessageID() + ":" +
                  window->inBox->textCursor().selectedText().replace(QChar::ParagraphSeparator,
                                                                     "\r");
    }
    return hits;
  }
  int32_t work = 0;
};

TEST_F(findStateHitsTest, findsTheSameHitsWhateverTheWalkReadsAhead) {
  const QString kelvin = QString::fromUtf8("5 \u212A");
  auto utf8 = [](const char* text) { return QString::fromUtf8(text); };
  // The time in a's header, as this machine writes it.
  const QString time = QLocale::system().toString(
      dateUtilities::totalSecondsToDateTime(kNow - 10).time(), QLocale::LongFormat);
  const struct {
    QString needle;
    bool matchCase;
    int32_t direction;
    QStringList hits;
  } cases[] = {
      // clang-format off
      {utf8("été"), false, 1, {utf8("a:Été"), utf8("a:ÉTÉ"), utf8("a:été")}},
      {utf8("été"), true, 1, {utf8("a:été")}},
      {utf8("ÉTÉ"), false, -1, {utf8("a:été"), utf8("a:ÉTÉ"), utf8("a:Été")}},
      // Letters compare by their simple case folding: ß is not "ss", the Kelvin sign is k,
      // and both forms of the small sigma are one letter.
      {"strasse", false, 1, {"b:STRASSE", "b:strasse"}},
      {"5 k", false, 1, {"c:" + kelvin, "c:5 k"}},
      {"5 k", true, 1, {"c:5 k"}},
      {utf8("σίσυφος"), false, 1, {utf8("d:σίσυφος"), utf8("d:ΣΊΣΥΦΟΣ"), utf8("d:σίσυφοσ")}},
      {"kelvin", false, 1, {"c:Kelvin", "c:Kelvin"}},  // the note in the header, then the text
      // From the header's note over the line breaks into the text.
      {"note\r\rone\rtwo", false, 1, {"e:note\r\rone\rtwo"}},
      // The time in the header, alone and with what stands on either side of it.
      {time, true, 1, {"a:" + time}},
      {"ON " + time + " ", false, -1, {"a:on " + time + " "}},
      // Rows whose message cannot be read are searched in the text that stands for it.
      {"isn't there", false, 1, {"f:isn't there", "g:isn't there", "h:isn't there"}},
      {"zebra", false, 1, {}},
      {"needle", false, 1, {"e:needle", "n2:needle", "n6:needle", "t0:Needle", "w0:needle"}},
      {"needle", true, -1, {"n6:needle", "n2:needle", "e:needle", "w0:needle"}},
      {"absent", false, 1, {}},
      // clang-format on
  };
  for (const int32_t ahead : {0, 256, 3, 1}) {  // 0: each row read on the loop as it comes
    for (const auto& c : cases) {
      EXPECT_EQ(pass(c.needle, c.matchCase, c.direction, ahead).join(" | ").toStdString(),
                c.hits.join(" | ").toStdString())
          << c.needle.toStdString() << " case " << c.matchCase << " direction " << c.direction
          << " ahead " << ahead;
    }
  }
}

}  // namespace
}  // namespace quillet
