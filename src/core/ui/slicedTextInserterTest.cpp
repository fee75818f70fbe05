#include <gtest/gtest.h>

#include <QAbstractTextDocumentLayout>
#include <QElapsedTimer>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextLayout>
#include <algorithm>
#include <optional>

#include "core/TextAttributes.h"
#include "core/readsWaiting.h"
#include "core/testApplication.h"
#include "core/ui/eventLoopTurns.h"
#include "core/ui/slicedTextInserter.h"
#include "core/ui/uiTestApp.h"

namespace quillet {
namespace {

class slicedTextInserterTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { uiTestApp(); }
  slicedTextInserterTest() {
    field.resize(400, 300);
    field.show();
    inserter.linksFound = [this](const QList<int32_t>& found) { links += found.size() / 2; };
  }
  QString shown() const { return slicedTextInserter::plainText(*field.document()); }

  QTextEdit field;
  slicedTextInserter inserter{field};
  qsizetype links = 0;
};

// Texts that held the program for seconds or minutes go in without holding the event loop
// longer than a person can wait, and all of them is there at the end, links included. A turn is
// counted in what bounds its time, the characters it changes and reads and the length of the
// lines it lays out; the benchmarks time it.
TEST_F(slicedTextInserterTest, NoTextHoldsTheEventLoop) {
  const struct {
    const char* name;
    QString text;
    qsizetype links;
  } shapes[] = {
      {"1 MiB in one line", eventLoopTurns::unbrokenLine(1 << 20), 0},
      {"3,000 links", eventLoopTurns::manyLinks(3'000), 3'000},
      {"100,000 links in 1 MiB", eventLoopTurns::manyLinks(100'000), 100'000},
      {"lines and a long word",
       QStringLiteral("a line\n").repeated(2'000) + eventLoopTurns::unbrokenLine(5'000), 0},
      {"directional controls", QStringLiteral(u"a\u202e\u2067b\u200f").repeated(1 << 18), 0},
  };
  auto link = std::make_shared<const TextAttributes>();
  // Each slice as large as the fastest machine makes it.
  const eventLoopTurns::stoppedSliceClock fastest;
  for (const auto& shape : shapes) {
    SCOPED_TRACE(shape.name);
    field.clear();
    links = 0;
    eventLoopTurns::charactersWorked changed(*field.document());
    inserter.append({{shape.text, QTextCharFormat(), link}});
    const qsizetype first = changed.take();
    const eventLoopTurns::work turns =
        eventLoopTurns::untilDone(changed, [&] { return !inserter.pending(); });
    // No turn, the first included, changes and reads more than a person can wait for, however
    // long the text.
    EXPECT_LE(std::max(first, turns.most), eventLoopTurns::kTurnMost)
        << first << " at once, then " << turns.slices << " slices";
    EXPECT_TRUE(shown() == shape.text);
    EXPECT_EQ(links, shape.links);
    // No block long enough to make its layout costly.
    for (QTextBlock b = field.document()->begin(); b.isValid(); b = b.next())
      ASSERT_LE(b.length(), slicedTextInserter::kPieceLimit + 1);
  }
}

// In a view of arrivals, received bytes waiting for their turn go first: a long text's later
// slices wait while they do, but never longer than kYieldMs at a time, so a steady stream cannot
// hold the text back. Each slice is timed as it goes in: a busy machine may hold the test back
// for any time, never a slice sooner.
TEST_F(slicedTextInserterTest, LaterSlicesLetWaitingReadsGoFirstForAWhile) {
  const QString text = QStringLiteral("a line of the text\n").repeated(20'000);
  auto reading = std::make_optional<readsWaiting::token>();
  QElapsedTimer clock;
  clock.start();
  QList<qint64> slices;
  inserter.afterSlice = [&] { slices << clock.elapsed(); };
  // A field that does not show arrivals never waits: its next slices go in on the next turns.
  inserter.append({{text, QTextCharFormat(), nullptr}});
  ASSERT_EQ(slices.size(), 1);
  for (int turn = 0; turn < 10 && slices.size() < 3; ++turn) QCoreApplication::processEvents();
  EXPECT_EQ(slices.size(), 3);
  EXPECT_TRUE(QTest::qWaitFor([&] { return !inserter.pending(); }, kOutcomeWaitMs));
  field.clear();
  slices.clear();
  inserter.letReadsGoFirst = true;
  inserter.append({{text, QTextCharFormat(), nullptr}});
  ASSERT_TRUE(inserter.pending());
  // Still waiting after a whole while: one slice goes in, and the next waits again.
  EXPECT_TRUE(QTest::qWaitFor([&] { return slices.size() >= 3; }, kOutcomeWaitMs));
  for (qsizetype i = 1; i < std::min<qsizetype>(slices.size(), 3); ++i)
    EXPECT_GE(slices[i] - slices[i - 1], slicedTextInserter::kYieldMs) << i;
  // Once nothing waits, the rest goes in.
  reading.reset();
  EXPECT_TRUE(QTest::qWaitFor([&] { return !inserter.pending(); }, kOutcomeWaitMs));
  EXPECT_TRUE(shown() == text);
}

// Many short pieces cost as much as a long one: a slice stops by the clock after a few of them,
// not only after a piece's worth of characters. (Each piece here is made slow.)
TEST_F(slicedTextInserterTest, ManyShortPiecesStopBySlices) {
  int pieces = 0;
  QObject::connect(field.document(), &QTextDocument::contentsChanged, &field, [&] {
    ++pieces;
    QElapsedTimer slow;
    slow.start();
    while (!slow.hasExpired(3)) {
    }
  });
  QList<slicedTextInserter::run> runs;
  for (int i = 0; i < 100; ++i) runs.append({QStringLiteral("short %1\n").arg(i), {}, nullptr});
  inserter.append(runs);
  EXPECT_LE(pieces, slicedTextInserter::kPiecesAtOnce + 1);
  EXPECT_TRUE(inserter.pending());
  eventLoopTurns::turnUntil([&] { return !inserter.pending(); }, 10'000);
  EXPECT_TRUE(shown().startsWith("short 0\nshort 1\n"));
  EXPECT_TRUE(shown().endsWith("short 99\n"));
}

TEST_F(slicedTextInserterTest, ALongLineIsCutAtBlanksAndCopiedWhole) {
  const QString words = QStringLiteral("some words go on ").repeated(400);  // 6,800 characters
  const QString text = QStringLiteral("first\n") + words + QStringLiteral("\nlast");
  inserter.append({{text, QTextCharFormat(), nullptr}});
  eventLoopTurns::turnUntil([&] { return !inserter.pending(); });
  EXPECT_GT(field.document()->blockCount(), 4);
  // A cut takes a blank's place: positions in the field stay those of the text.
  EXPECT_EQ(field.document()->characterCount() - 1, text.size());
  EXPECT_EQ(shown(), text);
  for (int from : {0, 3, 2040, 2047, 4100}) {
    SCOPED_TRACE(from);
    EXPECT_EQ(slicedTextInserter::plainText(*field.document(), from, from + 2500),
              text.mid(from, 2500));
  }
}

TEST_F(slicedTextInserterTest, AnUnbrokenLineIsCutAndStillCopiedWhole) {
  const QString text = eventLoopTurns::unbrokenLine(3'000) + QStringLiteral(" end");
  inserter.append({{text, QTextCharFormat(), nullptr}});
  EXPECT_FALSE(inserter.pending());  // one slice is enough for a short text
  EXPECT_EQ(field.document()->blockCount(), 2);
  EXPECT_EQ(field.document()->characterCount() - 1, text.size() + 1);  // the break added
  EXPECT_EQ(shown(), text);
  EXPECT_EQ(inserter.pendingText(), QString());
}

// A CR LF is one line break in the field, as Qt makes of it elsewhere, and places found in the
// text (a link after the breaks) are its places in the field.
TEST_F(slicedTextInserterTest, ACRLFIsOneBreak) {
  const TextAttributes style;
  QList<int32_t> found;
  inserter.linksFound = [&](const QList<int32_t>& at) { found += at; };
  inserter.append({{QStringLiteral("one\r\ntwo\r\n\r\nsee www.ab.cd now"), QTextCharFormat(),
                    std::make_shared<const TextAttributes>(style)}});
  eventLoopTurns::turnUntil([&] { return !inserter.pending(); });
  EXPECT_EQ(field.document()->blockCount(), 4);
  EXPECT_EQ(shown(), QStringLiteral("one\ntwo\n\nsee www.ab.cd now"));
  ASSERT_EQ(found.size(), 2);
  QTextCursor link(field.document());
  link.setPosition(found[0]);
  link.setPosition(found[1] - 1, QTextCursor::KeepAnchor);
  EXPECT_EQ(link.selectedText(), QStringLiteral("www.ab.cd"));
}

// A long text of CR LF lines is kept as it came, not copied whole by the call that appends it
// (a copy of megabytes would hold the loop), and each CR LF is still one break, even where it
// falls at the end of a piece.
TEST_F(slicedTextInserterTest, ManyCRLFsAreOneBreakEachWithoutAWholeCopy) {
  const QString lines = QStringLiteral("a line\r\n").repeated(100'000);
  inserter.append({{lines, QTextCharFormat(), nullptr}});
  EXPECT_FALSE(lines.isDetached());  // the inserter shares it
  QString expected = lines;
  expected.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  EXPECT_TRUE(shown() + inserter.pendingText() == expected);
  eventLoopTurns::turnUntil([&] { return !inserter.pending(); }, 100'000);
  EXPECT_TRUE(shown() == expected);
  EXPECT_EQ(field.document()->blockCount(), 100'001);

  field.clear();
  const QString edge = QString(slicedTextInserter::kPieceLimit - 1, u'a') +
                       QStringLiteral("\r\nb ").repeated(slicedTextInserter::kPieceLimit);
  inserter.append({{edge, QTextCharFormat(), nullptr}});
  eventLoopTurns::turnUntil([&] { return !inserter.pending(); });
  EXPECT_EQ(field.document()->characterCount() - 1, edge.size() - edge.count(u'\r'));
  EXPECT_TRUE(shown() == QString(edge).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
}

// What waits reads as the field will give it once in, run by run (a CR that ends one run and the
// LF that begins the next are two breaks there), a text that comes a piece at a time included;
// such a text, when nobody takes it piece by piece, goes in whole in its turn. What waits can be
// put elsewhere, and whoever waits for it is told.
TEST_F(slicedTextInserterTest, WhatWaitsReadsAsItWillBeShownAPieceAtATime) {
  const QString lines = QStringLiteral("ab cd\r\n").repeated(20'000);
  inserter.append({{lines, QTextCharFormat(), nullptr}});
  slicedTextInserter::run streamed{QString(), QTextCharFormat(), nullptr};
  streamed.source = std::make_shared<stringSource>(QStringLiteral("streamed\r"));
  inserter.append({std::move(streamed), {QStringLiteral("\ntail"), QTextCharFormat(), nullptr}});
  ASSERT_TRUE(inserter.pending());
  const QString then = shown() + inserter.pendingText();
  QString expected = QString(lines).replace(QStringLiteral("\r\n"), QStringLiteral("\n")) +
                     QStringLiteral("streamed\n\ntail");
  EXPECT_TRUE(then == expected);
  const std::unique_ptr<textSource> reader = inserter.pendingReader();
  QString read = shown();
  for (QString piece = reader->next(7); !piece.isEmpty(); piece = reader->next(7)) read += piece;
  EXPECT_TRUE(read == expected);
  eventLoopTurns::turnUntil([&] { return !inserter.pending(); }, 100'000);
  EXPECT_TRUE(shown() == expected);

  inserter.append({{lines, QTextCharFormat(), nullptr}});
  ASSERT_TRUE(inserter.pending());
  bool told = false;
  inserter.whenDone([&] { told = true; });
  inserter.replaceWaiting({});
  EXPECT_TRUE(told);
  EXPECT_FALSE(inserter.pending());
}

TEST_F(slicedTextInserterTest, WhatWaitsIsKeptInOrderAndCanBeDropped) {
  const QString big = QStringLiteral("ab cd\r").repeated(20'000);
  inserter.append({{big, QTextCharFormat(), nullptr}});
  inserter.append({{QStringLiteral("tail"), QTextCharFormat(), nullptr}});
  ASSERT_TRUE(inserter.pending());
  QString whole = big + QStringLiteral("tail");
  whole.replace(u'\r', u'\n');
  EXPECT_EQ(shown() + inserter.pendingText(), whole);
  bool done = false;
  inserter.whenDone([&] { done = true; });
  eventLoopTurns::turnUntil([&] { return !inserter.pending(); });
  EXPECT_TRUE(done);
  EXPECT_EQ(shown(), whole);

  field.clear();
  inserter.append({{big, QTextCharFormat(), nullptr}});
  inserter.whenDone([&] { FAIL() << "dropped"; });
  inserter.cancel();
  EXPECT_FALSE(inserter.pending());
  eventLoopTurns::turnUntil([] { return true; });
  EXPECT_LT(shown().size(), big.size());
}

// Whoever shows a text learns when it is in: the token held while appending stays with each
// text until that text is wholly in (not when the first slice is), and goes when it is dropped.
TEST_F(slicedTextInserterTest, AHeldTokenGoesOnlyOnceItsTextIsIn) {
  const QString big = QStringLiteral("ab cd\n").repeated(20'000);
  auto first = std::make_shared<int>(1);
  auto second = std::make_shared<int>(2);
  std::weak_ptr<int> firstGone = first, secondGone = second;
  {
    slicedTextInserter::holdWhileShowing held(std::move(first));
    inserter.append({{big, QTextCharFormat(), nullptr}});
  }
  {
    slicedTextInserter::holdWhileShowing held(std::move(second));
    inserter.append({{QStringLiteral("tail"), QTextCharFormat(), nullptr}});
  }
  inserter.append({{QStringLiteral("unheld"), QTextCharFormat(), nullptr}});
  ASSERT_TRUE(inserter.pending());
  EXPECT_FALSE(firstGone.expired());
  EXPECT_FALSE(secondGone.expired());
  ASSERT_TRUE(QTest::qWaitFor([&] { return firstGone.expired(); }, 60'000));
  EXPECT_TRUE(shown().startsWith(big));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !inserter.pending(); }, 60'000));
  EXPECT_TRUE(secondGone.expired());

  auto dropped = std::make_shared<int>(3);
  std::weak_ptr<int> droppedGone = dropped;
  {
    slicedTextInserter::holdWhileShowing held(std::move(dropped));
    inserter.append({{big, QTextCharFormat(), nullptr}});
  }
  EXPECT_FALSE(droppedGone.expired());
  inserter.cancel();
  EXPECT_TRUE(droppedGone.expired());
}

// A peer's directional control (an override, embedding, isolate or a mark that turns the
// paragraph) reorders nothing after it: the characters that follow it are laid out left to right
// in the order they came, the control shows as a mark in its place, and copies and the links
// found give the text exactly as it came.
// Places in appended texts, as a search of the texts finds them, mark the same characters in
// the field whatever cuts the field made: every stretch of the texts, taken from the field
// between the mapped places, reads back as it stands in the texts, and places map back.
TEST_F(slicedTextInserterTest, PlacesInTheTextsAreTheirPlacesInTheField) {
  using eventLoopTurns::unbrokenLine;
  const QString blankAtTheLastCut = unbrokenLine(1023) + u' ' + unbrokenLine(2000);
  const QString smiles = QString::fromUtf8("\U0001F600").repeated(1500);
  const QString words = QStringLiteral("word ").repeated(900);
  const QStringList texts = {
      // A header whose note is one long unbroken line, ended by a CR.
      QStringLiteral("Archived on now\rNotes:  ") + unbrokenLine(2500) + u'\r',
      QStringLiteral("\rone\r\ntwo\r\n") + unbrokenLine(5000) + QStringLiteral(" tail\r\n") +
          blankAtTheLastCut + QStringLiteral("\r\n") + smiles + u'\n' + words + unbrokenLine(2100) +
          QStringLiteral(" \r\nlast"),
  };
  QList<slicedTextInserter::run> runs;
  slicedTextInserter::placeMap places;
  QString held;  // the texts as the field holds them, each line end one "\n"
  for (const QString& text : texts) {
    runs.append({text, QTextCharFormat(), nullptr});
    places.add(text);
    held +=
        QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
  }
  inserter.append(runs);
  eventLoopTurns::turnUntil([&] { return !inserter.pending(); });
  const QTextDocument& doc = *field.document();
  ASSERT_GT(doc.characterCount() - 1, held.size());  // the field added breaks of its own
  EXPECT_EQ(shown(), held);
  EXPECT_EQ(places.fieldPosition(int(held.size())), doc.characterCount() - 1);
  for (int at = 0; at < held.size(); ++at) {
    const int position = places.fieldPosition(at);
    ASSERT_EQ(places.textPosition(position), at);
    ASSERT_EQ(slicedTextInserter::plainText(doc, position, places.fieldEnd(at + 3)),
              held.mid(at, 3))
        << at;
  }
}

TEST_F(slicedTextInserterTest, DirectionalControlsReorderNothingAndAreCopiedBack) {
  const QString after = QStringLiteral("txt.exe www.ab.cd/x?y=z ok");
  const struct {
    const char* name;
    QString before;
  } cases[] = {
      {"right-to-left override", QStringLiteral(u"invoice\u202e")},
      {"right-to-left embedding", QStringLiteral(u"invoice\u202b")},
      {"left-to-right override", QStringLiteral(u"invoice\u202d")},
      {"right-to-left isolate", QStringLiteral(u"invoice\u2067")},
      {"first strong isolate", QStringLiteral(u"invoice\u2068")},
      {"closers and an override", QStringLiteral(u"\u202c\u2069invoice\u202e\u2069")},
      {"right-to-left mark first", QStringLiteral(u"\u200f")},
      {"Arabic letter mark first", QStringLiteral(u"\u061c")},
  };
  const auto style = std::make_shared<const TextAttributes>();
  QList<int32_t> found;
  inserter.linksFound = [&](const QList<int32_t>& at) { found += at; };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    field.clear();
    found.clear();
    const QString text = QStringLiteral("header\n") + c.before + after + QStringLiteral("\nend");
    inserter.append({{text, QTextCharFormat(), style}});
    ASSERT_FALSE(inserter.pending());
    QTextDocument& doc = *field.document();
    doc.documentLayout()->documentSize();  // lays the document out

    const int first = int(text.indexOf(after));
    const QTextBlock block = doc.findBlock(first);
    EXPECT_EQ(block.textDirection(), Qt::LeftToRight);
    // Every character of the line, each control's mark included, takes room, left to right.
    ASSERT_EQ(block.layout()->lineCount(), 1);
    const QTextLine line = block.layout()->lineAt(0);
    for (int i = 0; i + 1 < block.length(); ++i)
      ASSERT_LT(line.cursorToX(i), line.cursorToX(i + 1)) << i;

    EXPECT_EQ(doc.characterCount() - 1, text.size());  // one character for one
    EXPECT_EQ(shown(), text);
    for (int from = 0; from < first; ++from)
      ASSERT_EQ(slicedTextInserter::plainText(doc, from, from + 9), text.mid(from, 9)) << from;
    ASSERT_EQ(found.size(), 2);
    EXPECT_EQ(slicedTextInserter::plainText(doc, found[0], found[1] - 1),
              QStringLiteral("www.ab.cd/x?y=z"));
  }
}

}  // namespace
}  // namespace quillet
