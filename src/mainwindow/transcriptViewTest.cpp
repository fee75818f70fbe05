#include <gtest/gtest.h>

#include <QFileInfo>
#include <QMimeData>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <memory>

#include "core/stringUtilities.h"
#include "core/testFiles.h"
#include "core/ui/eventLoopTurns.h"
#include "mainwindow/transcriptTestSupport.h"
#include "messages/XJmessage.h"
#include "messages/textSpill.h"

namespace quillet {
namespace {

QColor qcolor(color c) { return QColor(c.r, c.g, c.b); }

std::shared_ptr<XJmessage> received(const QString& from, const QString& text) {
  auto m = std::make_shared<XJmessage>();
  m->set("orig", from);
  m->set("text", text);
  return m;
}

// A text of a conversation as an alert window hands it on: kept in a file of its own, read a
// piece at a time; the file goes with the store, the reader keeps its own handle on it.
std::unique_ptr<textSource> keptInFile(const QString& file, const QString& text) {
  textSpill spill(file);
  spill.memoryLimit = 4096;
  for (qsizetype at = 0; at < text.size(); at += 100'000) spill.append(text.mid(at, 100'000));
  return spill.reader();
}

// A source that counts what is read of it, for the most read within one turn of the loop.
class watchedSource : public textSource {
 public:
  watchedSource(std::unique_ptr<textSource> text, qsizetype& read)
      : text(std::move(text)), read(read) {}
  qsizetype size() const override { return text->size(); }
  QString failure() const override { return text->failure(); }
  std::unique_ptr<textSource> rest() const override { return text->rest(); }
  QString next(qsizetype most) override {
    QString piece = text->next(most);
    read += piece.size();
    return piece;
  }

 private:
  std::unique_ptr<textSource> text;
  qsizetype& read;
};

QString readAll(textSource& source) {
  QString all;
  for (QString piece = source.next(100'000); !piece.isEmpty(); piece = source.next(100'000))
    all += piece;
  return all;
}

using transcriptViewTest = transcriptFixture;

TEST_F(transcriptViewTest, peerTextIsShownLiterally) {
  transcript.addMessageToTranscript(*received("bob", "<b>x</b>&amp;"));
  EXPECT_EQ(view.plainText(), QStringLiteral("bob: <b>x</b>&amp;\n\n"));
  const int x = view.plainText().indexOf(u'x');
  EXPECT_NE(formatAt(x).fontWeight(), QFont::Bold);
  EXPECT_EQ(formatAt(0).fontWeight(), QFont::Bold);
}

TEST_F(transcriptViewTest, entriesCarryTheirHeadersColoursAndNotes) {
  transcript.addMessageToTranscript(*received("ann", "hi"));
  transcript.addMessageToTranscript(*received("ann", "again"));
  transcript.addMessageTextToTranscript("", "", "Transcript Archived", nullptr, 0);
  transcript.addMessageTextToTranscript("zed", "", "Hang Up", nullptr, 0);
  const QString text = view.plainText();
  ASSERT_EQ(text, QStringLiteral("ann: hi\n\nann: again\n\n[Transcript Archived]\n\n"
                                 "zed: [Hang Up]\n\n"));
  // The peer's header bold in its colour, its text plain in the same colour.
  EXPECT_EQ(formatAt(0).foreground().color(), qcolor(annColor));
  EXPECT_EQ(formatAt(0).fontWeight(), QFont::Bold);
  EXPECT_EQ(formatAt(5).foreground().color(), qcolor(annColor));
  EXPECT_NE(formatAt(5).fontWeight(), QFont::Bold);
  // Notes take the header style's colour, and a sender the directory does not know keeps it.
  const QColor blue(0, 0, 255);
  EXPECT_EQ(formatAt(text.indexOf(u'[')).foreground().color(), blue);
  EXPECT_EQ(formatAt(text.indexOf(QStringLiteral("zed"))).foreground().color(), blue);
  EXPECT_EQ(formatAt(text.indexOf(QStringLiteral("zed"))).fontWeight(), QFont::Bold);
  // The caret ends at the end; the peer of the conversation is the last sender received.
  EXPECT_EQ(view.textCursor().position(), text.size());
  EXPECT_EQ(transcript.lastFrom, QStringLiteral("ann"));
  EXPECT_TRUE(transcript.transcriptDirty);
}

TEST_F(transcriptViewTest, recipientsComeFromToWhileShown) {
  transcript.showRecipients = true;
  auto m = received("ann", "hello");
  m->set("to", "bob;cy");
  transcript.addMessageToTranscript(*m);
  EXPECT_TRUE(view.plainText().startsWith(QStringLiteral("ann (to bob,cy): hello\n")));
}

TEST_F(transcriptViewTest, buttonsFollowThePeerAndTheText) {
  transcript.addMessageTextToTranscript("me", "own words", "", nullptr, 0);
  EXPECT_EQ(buttons, std::pair(false, true));  // no peer yet: no Archive
  transcript.addMessageToTranscript(*received("ann", "hi"));
  EXPECT_EQ(buttons, std::pair(true, true));
  transcript.clear();
  EXPECT_EQ(buttons, std::pair(false, false));
  EXPECT_TRUE(transcript.lastFrom.isEmpty());
}

TEST_F(transcriptViewTest, eachEntryAddsItsOwnLinksInTextOrder) {
  transcript.addMessageToTranscript(*received("bob", "see www.example.com now"));
  transcript.addMessageToTranscript(*received("bob", "mail ann@example.org or http://x.org/a"));
  const QString text = view.plainText();
  const int a = text.indexOf(QStringLiteral("www.example.com"));
  const int b = text.indexOf(QStringLiteral("ann@example.org"));
  const int c = text.indexOf(QStringLiteral("http://x.org/a"));
  EXPECT_EQ(view.links().table(), (QList<int32_t>{a, a + 15 + 1, b, b + 15 + 1, c, c + 14 + 1}));
  EXPECT_TRUE(formatAt(a).fontUnderline());
  EXPECT_EQ(formatAt(a + 14).foreground().color(), QColor(0, 255, 0));
  EXPECT_FALSE(formatAt(a - 1).fontUnderline());
  EXPECT_FALSE(formatAt(a + 15).fontUnderline());
}

TEST_F(transcriptViewTest, theCharacterUnderThePointerComesFromTheLayout) {
  transcript.addMessageToTranscript(*received("bob", "abc"));
  for (int p = 0; p < 8; ++p) EXPECT_EQ(view.characterAt(pointOf(p)), p) << p;
  // Past the end of a line, and below the text, there is no character.
  EXPECT_EQ(view.characterAt(pointOf(8) + QPoint(60, 0)), -1);
  EXPECT_EQ(view.characterAt(QPoint(10, 250)), -1);
}

TEST_F(transcriptViewTest, aLinkOpensOnlyWhenReleasedWithinThreePixels) {
  transcript.addMessageToTranscript(*received("bob", "go to www.example.com"));
  const int start = view.plainText().indexOf(QStringLiteral("www"));
  const QPoint press = pointOf(start + 4);
  struct row {
    QPoint offset;
    bool opens;
  } rows[] = {
      {{0, 0}, true},   {{2, 2}, true},   {{-2, -2}, true},  {{3, 0}, false}, {{0, 3}, false},
      {{-3, 0}, false}, {{0, -3}, false}, {{-40, 0}, false}, {{2, -2}, true}, {{40, 40}, false},
  };
  for (const row& r : rows) {
    opened.clear();
    view.moveCursor(QTextCursor::End);
    mouse(QEvent::MouseButtonPress, press);
    mouse(QEvent::MouseButtonRelease, press + r.offset);
    // The link is selected either way; it opens only for a click.
    EXPECT_EQ(view.textCursor().selectedText(), QStringLiteral("www.example.com"))
        << r.offset.x() << "," << r.offset.y();
    ASSERT_EQ(opened.size(), r.opens ? 1u : 0u) << r.offset.x() << "," << r.offset.y();
    if (r.opens) {
      EXPECT_EQ(opened[0], QUrl(QStringLiteral("http://www.example.com")));
    }
  }
}

TEST_F(transcriptViewTest, aPressOffLinksIsAPlainTextClick) {
  transcript.addMessageToTranscript(*received("bob", "plain words www.example.com"));
  mouse(QEvent::MouseButtonPress, pointOf(8));
  EXPECT_FALSE(view.links().pressed());
  mouse(QEvent::MouseButtonRelease, pointOf(8));
  EXPECT_TRUE(opened.empty());
  // The field placed its caret by the click, at one edge of the character.
  EXPECT_GE(view.textCursor().position(), 8);
  EXPECT_LE(view.textCursor().position(), 9);
}

TEST_F(transcriptViewTest, aStaleLinkClickDoesNothing) {
  transcript.addMessageToTranscript(*received("bob", "www.example.com"));
  const QPoint press = pointOf(7);
  // An append between press and release leaves the pressed link where it was.
  mouse(QEvent::MouseButtonPress, press);
  transcript.addMessageToTranscript(*received("bob", "www.other.org"));
  mouse(QEvent::MouseButtonRelease, press);
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0], QUrl(QStringLiteral("http://www.example.com")));
  // Clearing takes the link away: the release finds nothing to select or open.
  opened.clear();
  mouse(QEvent::MouseButtonPress, press);
  transcript.clear();
  transcript.addMessageToTranscript(*received("bob", "www.third.net"));
  mouse(QEvent::MouseButtonRelease, press);
  EXPECT_TRUE(opened.empty());
  EXPECT_FALSE(view.textCursor().hasSelection());
}

// A peer's right-to-left override reorders nothing after it: "txt.exe" reads left to right, a
// mark shows where the override was, and what is kept (the saved and archived text, a copy) and
// a link's address are the text exactly as it came.
TEST_F(transcriptViewTest, aDirectionalControlReordersNothingAndIsKept) {
  const QString text = QStringLiteral(u"invoice\u202etxt.exe see www.ab.cd/\u202ex");
  transcript.addMessageToTranscript(*received("bob", text));
  const QString whole = QStringLiteral("bob: ") + text + QStringLiteral("\n\n");
  EXPECT_EQ(view.plainText(), whole);
  view.selectAll();
  std::unique_ptr<QMimeData> copied(view.createMimeDataFromSelection());
  EXPECT_EQ(copied->text(), whole);

  const int control = int(whole.indexOf(u'\u202e'));
  for (int p = control; p < control + 8; ++p) EXPECT_LT(pointOf(p).x(), pointOf(p + 1).x()) << p;

  view.moveCursor(QTextCursor::End);
  const int link = int(whole.indexOf(QStringLiteral("www")));
  mouse(QEvent::MouseButtonPress, pointOf(link + 4));
  mouse(QEvent::MouseButtonRelease, pointOf(link + 4));
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0], stringUtilities::linkToOpen(QStringLiteral(u"www.ab.cd/\u202ex")));
}

TEST_F(transcriptViewTest, keysDoNothingButTabMovesOn) {
  QString lines;
  for (int i = 0; i < 60; ++i) lines += QStringLiteral("line %1\r").arg(i);
  transcript.addMessageToTranscript(*received("bob", lines));
  view.setFocus();
  QTextCursor at = view.textCursor();
  at.setPosition(3);
  view.setTextCursor(at);
  const QString before = view.plainText();
  const int scrolled = view.verticalScrollBar()->value();
  for (int key : {Qt::Key_Left, Qt::Key_Down, Qt::Key_PageDown, Qt::Key_End, Qt::Key_Return,
                  Qt::Key_Delete, Qt::Key_Backspace, Qt::Key_A})
    QTest::keyClick(&view, static_cast<Qt::Key>(key));
  EXPECT_EQ(view.plainText(), before);
  EXPECT_EQ(view.textCursor().position(), 3);
  EXPECT_EQ(view.verticalScrollBar()->value(), scrolled);
  QApplication::setActiveWindow(&window);
  view.setFocus();
  ASSERT_TRUE(view.hasFocus());
  QTest::keyClick(&view, Qt::Key_Tab);
  EXPECT_TRUE(next.hasFocus());
}

TEST_F(transcriptViewTest, takingTheFocusCountsAsActivity) {
  int resets = 0;
  view.gotFocus = [&] { ++resets; };
  next.setFocus();
  QFocusEvent in(QEvent::FocusIn, Qt::MouseFocusReason);
  QApplication::sendEvent(&view, &in);
  EXPECT_EQ(resets, 1);
}

// A long line or a text full of links goes in by slices; the transcript keeps, copies and saves
// all of it, a line shown in several blocks as one line.
TEST_F(transcriptViewTest, aLongMessageNeverHoldsTheEventLoopAndStaysWhole) {
  const struct {
    const char* name;
    QString text;
    qsizetype links;
  } shapes[] = {
      {"1 MiB in one line", eventLoopTurns::unbrokenLine(1 << 20), 0},
      {"3,000 links", eventLoopTurns::manyLinks(3'000), 3'000},
      {"100,000 links in 1 MiB", eventLoopTurns::manyLinks(100'000), 100'000},
  };
  // All of it in view, to count its links and copy it.
  view.viewLimit = 1 << 24;
  view.viewBlockLimit = 1 << 20;
  // Each slice as large as the fastest machine makes it.
  const eventLoopTurns::stoppedSliceClock fastest;
  for (const auto& shape : shapes) {
    SCOPED_TRACE(shape.name);
    transcript.addMessageToTranscript(*received("bob", "before"));
    eventLoopTurns::charactersWorked changed(*view.document());
    transcript.addMessageToTranscript(*received("bob", shape.text));
    const qsizetype first = changed.take();
    transcript.addMessageToTranscript(*received("bob", "after"));
    const QString whole =
        QStringLiteral("bob: before\n\nbob: ") + shape.text + QStringLiteral("\n\nbob: after\n\n");
    EXPECT_TRUE(view.plainText() == whole);  // whole while it still goes in
    // What bounds the time the loop is held: no turn changes and reads more than a person can
    // wait for, and no line is laid out longer than a piece.
    const eventLoopTurns::work turns = eventLoopTurns::untilDone(
        changed, [&] { return !view.showing(); }, 100'000);
    EXPECT_LE(std::max(first, turns.most), eventLoopTurns::kTurnMost)
        << first << " at once, then " << turns.slices << " slices";
    for (QTextBlock b = view.document()->begin(); b.isValid(); b = b.next())
      ASSERT_LE(b.length(), slicedTextInserter::kPieceLimit + 1);
    EXPECT_TRUE(view.plainText() == whole);
    EXPECT_EQ(view.links().table().size(), 2 * shape.links);
    view.selectAll();
    std::unique_ptr<QMimeData> copied(view.createMimeDataFromSelection());
    EXPECT_TRUE(copied->text() == whole);
    view.clearTranscript();
  }
}

// A text longer than the view shows only its end there: the rest leaves the view straight away,
// a bounded stretch a turn, so a text of megabytes is in within a few dozen turns (a person sees
// it, and the entries behind it, within moments) and the transcript still gives every character,
// in order, whatever falls where a stretch ends: a CR LF, a character of two halves.
TEST_F(transcriptViewTest, aTextLongerThanTheViewIsInWithinAFewTurnsAndWhole) {
  const QString lines = QStringLiteral(u"words, déjà vu € www.ab.cd\r\n").repeated(150'000);
  const qsizetype end = transcriptView::kLongTextEnd - 1;
  const struct {
    const char* name;
    QString text;
  } shapes[] = {
      {"lines", lines},
      {"a CR LF where the view's part begins", lines + QStringLiteral("\r\n") + QString(end, u'x')},
      {"a character of two halves there", lines + QStringLiteral(u"😀") + QString(end, u'y')},
  };
  for (const auto& shape : shapes) {
    SCOPED_TRACE(shape.name);
    transcript.addMessageToTranscript(*received("bob", "before"));
    const qsizetype movedBefore = view.outOfViewSize();
    transcript.addMessageToTranscript(*received("bob", shape.text));
    transcript.addMessageToTranscript(*received("ann", "after"));
    QString text = shape.text;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    const QString whole =
        QStringLiteral("bob: before\n\nbob: ") + text + QStringLiteral("\n\nann: after\n\n");
    // A person waits a second or two, a few dozen turns, not the hundreds of slices the text
    // would take; and no turn is held by more than 2 Mi characters going out of view, while
    // peers wait for their answers.
    int turns = 0;
    qsizetype mostMoved = view.outOfViewSize() - movedBefore;
    for (qsizetype moved = view.outOfViewSize(); view.showing() && turns < 100'000; ++turns) {
      QCoreApplication::processEvents();
      mostMoved = std::max(mostMoved, view.outOfViewSize() - moved);
      moved = view.outOfViewSize();
    }
    EXPECT_LE(turns, 40);
    EXPECT_LE(mostMoved, 2 * 1024 * 1024);
    EXPECT_LE(view.document()->characterCount(), view.viewLimit);
    EXPECT_TRUE(view.plainText() == whole) << view.plainText().size() << " for " << whole.size();
    view.clearTranscript();
  }
}

// A message's line breaks arrive as CR LF: a long text of many lines goes in without being
// copied or rewritten whole on its way (it is the message's own text the view waits on), and
// each CR LF is one line of the transcript.
TEST_F(transcriptViewTest, aTextOfManyLinesGoesInUncopied) {
  const QString text = QStringLiteral("one line of a long message\r\n").repeated(40'000);
  transcript.addMessageToTranscript(*received("bob", text));
  EXPECT_FALSE(text.isDetached());
  QString lines = text;
  lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  const QString whole = QStringLiteral("bob: ") + lines + QStringLiteral("\n\n");
  EXPECT_TRUE(view.plainText() == whole);
  eventLoopTurns::turnUntil([&] { return !view.showing(); }, 100'000);
  EXPECT_TRUE(view.plainText() == whole);
}

// A view of many long messages stays within its bounds (past them Qt lays the whole document out
// again for each slice): what it showed moves out of view, and the transcript still gives all of
// it, in order, with the links of what is shown still on their text.
TEST_F(transcriptViewTest, aLongTranscriptStaysWithinTheViewAndWhole) {
  view.viewLimit = 20'000;
  view.viewBlockLimit = 400;
  const QString words = QStringLiteral("see www.ab.cd and some words here ").repeated(60);
  const struct {
    const char* name;
    QString text;
  } shapes[] = {
      {"lines with links", (words + QStringLiteral("\r\n")).repeated(4)},
      {"many short lines", QStringLiteral("x\r\n").repeated(300)},
      {"one long paragraph", words.repeated(10)},
  };
  for (const auto& shape : shapes) {
    SCOPED_TRACE(shape.name);
    QString whole;
    for (int i = 0; i < 6; ++i) {
      const QString from = i % 2 ? QStringLiteral("ann") : QStringLiteral("bob");
      transcript.addMessageToTranscript(*received(from, shape.text));
      QString lines = shape.text;
      lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
      whole += from + QStringLiteral(": ") + lines + QStringLiteral("\n\n");
      eventLoopTurns::turnUntil([&] { return !view.showing(); }, 100'000);
      const QTextDocument& doc = *view.document();
      ASSERT_LE(doc.characterCount(),
                view.viewLimit + slicedTextInserter::kSliceChars + slicedTextInserter::kPieceLimit);
      ASSERT_LE(doc.blockCount(), view.viewBlockLimit + slicedTextInserter::kSliceChars +
                                      slicedTextInserter::kPieceLimit);
    }
    EXPECT_GT(view.outOfViewSize(), 0);
    EXPECT_TRUE(view.plainText() == whole);
    EXPECT_EQ(view.outOfViewSize() + slicedTextInserter::plainText(*view.document()).size(),
              whole.size());
    const QList<int32_t>& links = view.links().table();
    for (qsizetype i = 0; i + 1 < links.size(); i += 2)
      ASSERT_EQ(slicedTextInserter::plainText(*view.document(), links[i], links[i + 1] - 1),
                QStringLiteral("www.ab.cd"));
    view.clearTranscript();
    EXPECT_TRUE(view.isEmpty());
    EXPECT_EQ(view.outOfViewSize(), 0);
    EXPECT_TRUE(view.plainText().isEmpty());
  }
}

// Past its bound, what left the view lives in the view's file: memory keeps at most the bound,
// and the transcript gives all of it in order, from the file, memory, the view and what still
// goes in. Clearing it (a hang-up) empties the file.
TEST_F(transcriptViewTest, whatLeftTheViewPastItsBoundLivesInAFileAndTheTranscriptStaysWhole) {
  const QString file = dir.filePath(QStringLiteral("transcript out of view"));
  view.keepOutOfViewIn(file);
  view.viewLimit = 20'000;
  view.outOfViewLimit = 50'000;
  const QString text = QStringLiteral(u"words, déjà vu € 😀 www.ab.cd\r\n").repeated(2'000);
  QString lines = text;
  lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  QString whole;
  for (int i = 0; i < 8; ++i) {
    const QString from = i % 2 ? QStringLiteral("ann") : QStringLiteral("bob");
    transcript.addMessageToTranscript(*received(from, text));
    whole += from + QStringLiteral(": ") + lines + QStringLiteral("\n\n");
    ASSERT_TRUE(view.showing());
    EXPECT_TRUE(view.plainText() == whole);  // whole while it still goes in
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view.showing(); }, 60'000));
    EXPECT_LE(view.outOfViewInMemory(), view.outOfViewLimit);
  }
  EXPECT_EQ(testFiles::modeOf(file), 0600);
  EXPECT_GT(view.outOfViewSize(), view.outOfViewInMemory() + view.outOfViewLimit);
  EXPECT_TRUE(view.plainText() == whole);
  view.clearTranscript();
  EXPECT_FALSE(QFile::exists(file));
  EXPECT_TRUE(view.plainText().isEmpty());
  EXPECT_TRUE(view.isEmpty());
}

// A conversation of megabytes kept in a file goes into the transcript a stretch a turn, never
// whole in memory: of what it read, a turn holds at most a few MiB, what left the view stays
// within its bound in memory, and the entries appended while it goes in come after it. The
// transcript gives exactly what the same text given whole gives, a CR LF or a character of two
// halves wherever a stretch ends.
TEST_F(transcriptViewTest, aConversationFromAFileGoesInAStretchATurnAndWhole) {
  view.keepOutOfViewIn(dir.filePath(QStringLiteral("transcript out of view")));
  view.outOfViewLimit = 1 << 20;
  const QString text = QStringLiteral("first words\r\n") +
                       QStringLiteral(u"words, déjà vu € 😀 www.ab.cd\r\n").repeated(110'000) +
                       QString(10, u'z');
  transcriptView whole(&window);
  whole.appendEntry(QStringLiteral("bob: "), QStringLiteral("before"), QString(), annColor, {}, {});
  whole.appendEntry(QStringLiteral("bob: "), text, QString(), annColor, {}, {});
  whole.appendEntry(QStringLiteral("ann: "), QStringLiteral("after"), QString(), annColor, {}, {});

  qsizetype read = 0;
  view.appendEntry(QStringLiteral("bob: "), QStringLiteral("before"), QString(), annColor, {}, {});
  view.appendEntry(QStringLiteral("bob: "),
                   std::make_unique<watchedSource>(
                       keptInFile(dir.filePath(QStringLiteral("conversation")), text), read),
                   QString(), annColor, {}, {});
  view.appendEntry(QStringLiteral("ann: "), QStringLiteral("after"), QString(), annColor, {}, {});
  ASSERT_TRUE(view.showing());
  qsizetype mostRead = std::exchange(read, 0);
  int turns = 0;
  for (; view.showing() && turns < 100'000; ++turns) {
    QCoreApplication::processEvents();
    mostRead = std::max(mostRead, std::exchange(read, 0));
    ASSERT_LE(view.outOfViewInMemory(), view.outOfViewLimit);
  }
  EXPECT_LE(mostRead, 2 * 1024 * 1024);
  EXPECT_LE(turns, 40);  // within moments, not a turn per slice of the view
  EXPECT_LE(view.document()->characterCount(), 20'000);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !whole.showing(); }, 120'000));
  const QString expected = whole.plainText();
  ASSERT_TRUE(expected.endsWith(QStringLiteral("zzz\n\nann: after\n\n")));
  EXPECT_TRUE(view.plainText() == expected)
      << view.plainText().size() << " for " << expected.size();
  const std::unique_ptr<textSource> reader = view.textReader();
  EXPECT_TRUE(readAll(*reader) == expected);
  EXPECT_TRUE(reader->failure().isEmpty());
}

// A conversation whose file was cut short gives what it could, and says what is missing where
// its text ends, the entries after it following, to the view and to a reader of the transcript.
TEST_F(transcriptViewTest, aConversationCutShortSaysWhatIsMissing) {
  const QString file = dir.filePath(QStringLiteral("conversation"));
  const QString text = QStringLiteral("a long line of words\r\n").repeated(100'000);
  for (const qsizetype cut : {qsizetype{100}, qsizetype{1'500'000}}) {
    SCOPED_TRACE(cut);
    std::unique_ptr<textSource> source;
    {
      textSpill spill(file);
      spill.memoryLimit = 0;
      spill.append(text);
      source = spill.reader();
      ASSERT_TRUE(QFile::resize(file, cut));
    }
    view.appendEntry(QStringLiteral("bob: "), std::move(source), QString(), annColor, {}, {});
    view.appendEntry(QStringLiteral("ann: "), QStringLiteral("after"), QString(), annColor, {}, {});
    const std::unique_ptr<textSource> reader = view.textReader();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view.showing(); }, 60'000));
    const QString all = view.plainText();
    // A file cut inside the first piece read gives nothing of it.
    if (cut > 1'000'000) {
      EXPECT_TRUE(all.startsWith(QStringLiteral("bob: a long line of words\n")));
    }
    const QString missing = QStringLiteral(
                                "\n\n[Part of this conversation could not be read back and is "
                                "missing: could not read %1: it ends early]\n\nann: after\n\n")
                                .arg(file);
    EXPECT_TRUE(all.endsWith(missing)) << all.right(300).toStdString();
    // How much of the cut piece is lost depends on how much each reader asks for at once.
    EXPECT_TRUE(readAll(*reader).endsWith(missing));
    EXPECT_LT(all.size(), cut + missing.size() + 100);
    view.clearTranscript();
  }
}

// A reader of the transcript gives it as it was when asked, from the text out of view to what
// still waits (a conversation half read included), whatever is appended, shown or cleared after.
TEST_F(transcriptViewTest, aReaderGivesTheTranscriptAsItWasWhenAsked) {
  view.keepOutOfViewIn(dir.filePath(QStringLiteral("transcript out of view")));
  view.outOfViewLimit = 100'000;
  view.viewLimit = 50'000;
  const QString lines = QStringLiteral(u"déjà vu 😀 www.ab.cd\r\n").repeated(60'000);
  transcript.addMessageToTranscript(*received("bob", lines));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !view.showing(); }, 60'000));
  transcript.addMessageToTranscript(*received("bob", "shown\r"));
  transcript.addConversationToTranscript(
      *received("ann", "hello\r\n"),
      keptInFile(dir.filePath(QStringLiteral("conversation")), lines));
  transcript.addMessageToTranscript(*received("bob", "\nwaiting"));
  QCoreApplication::processEvents();
  ASSERT_TRUE(view.showing());
  ASSERT_GT(view.outOfViewSize(), view.outOfViewInMemory());
  const QString then = view.plainText();
  const std::unique_ptr<textSource> reader = view.textReader();
  EXPECT_GE(reader->size(), then.size());
  transcript.addMessageToTranscript(*received("bob", "later"));
  QCoreApplication::processEvents();
  const std::unique_ptr<textSource> halfRead = view.textReader();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !view.showing(); }, 60'000));
  const QString shown = view.plainText();
  EXPECT_TRUE(readAll(*halfRead) == shown);
  view.clearTranscript();
  EXPECT_TRUE(readAll(*reader) == then);
  EXPECT_TRUE(reader->failure().isEmpty());
  EXPECT_TRUE(then.endsWith(QStringLiteral("shown\n\n\nann: hello\n") +
                            QStringLiteral(u"déjà vu 😀 www.ab.cd\n").repeated(60'000) +
                            QStringLiteral("\n\nbob: \nwaiting\n\n")));
}

// When the quit cannot store the archive, all the transcript (what left the view, what it shows,
// what still waits, a conversation still being read) is left in its file for the next run.
TEST_F(transcriptViewTest, allTheTranscriptCanBeLeftInItsFile) {
  const QString lines = QStringLiteral(u"déjà vu € 😀 www.ab.cd\r\n").repeated(30'000);
  // When the disk refuses part of it, the file holds what it took, says why, and the view still
  // gives all of it, once, while the program runs.
  for (const bool refused : {false, true}) {
    SCOPED_TRACE(refused);
    const QString file = dir.filePath(QStringLiteral("transcript out of view %1").arg(refused));
    QString expected;
    {
      transcriptView kept(&window);
      QString failure;
      EXPECT_FALSE(kept.keepAllInFile(&failure));  // nowhere to keep it
      EXPECT_FALSE(failure.isEmpty());
      kept.keepOutOfViewIn(file);
      kept.outOfViewLimit = 100'000;
      kept.viewLimit = 50'000;
      kept.appendEntry(QStringLiteral("bob: "), lines, QString(), annColor, {}, {});
      ASSERT_TRUE(QTest::qWaitFor([&] { return !kept.showing(); }, 60'000));
      kept.appendEntry(QStringLiteral("bob: "), QStringLiteral("shown"), QString(), annColor, {},
                       {});
      kept.appendEntry(QStringLiteral("ann: "),
                       keptInFile(dir.filePath(QStringLiteral("conversation")), lines), QString(),
                       annColor, {}, {});
      kept.appendEntry(QStringLiteral("ann: "), lines, QStringLiteral("note"), annColor, {}, {});
      QCoreApplication::processEvents();
      ASSERT_TRUE(kept.showing());
      expected = kept.plainText();
      if (refused) {
        {
          const testFiles::fileSizeLimit full(QFileInfo(file).size() + 200'000);
          EXPECT_FALSE(kept.keepAllInFile(&failure));
        }
        EXPECT_TRUE(failure.contains(file)) << failure.toStdString();
        EXPECT_TRUE(kept.plainText() == expected);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !kept.showing(); }, 60'000));
      } else {
        ASSERT_TRUE(kept.keepAllInFile(&failure)) << failure.toStdString();
        EXPECT_FALSE(kept.showing());
      }
      EXPECT_TRUE(kept.plainText() == expected);
      kept.clearTranscript();
    }
    if (!refused) {
      EXPECT_TRUE(QString::fromUtf8(testFiles::readFile(file)) == expected);
    }
  }
}

// A conversation handed on in a file stays on the disk until the transcript's own file holds it
// (text kept on further, kept all in the file at a quit) or the transcript lets it go (Clear):
// never while the transcript reads it, nor while its end is only in memory.
TEST_F(transcriptViewTest, aConversationsFileGoesOnlyOnceTheTranscriptsOwnFileHoldsIt) {
  const QString text = QStringLiteral(u"words, déjà vu € 😀 www.ab.cd\r\n").repeated(20'000);
  enum class then { moreText, keptAll, cleared };
  for (const then what : {then::moreText, then::keptAll, then::cleared}) {
    SCOPED_TRACE(int(what));
    const QString own = dir.filePath(QStringLiteral("transcript out of view %1").arg(int(what)));
    const QString file = dir.filePath(QStringLiteral("conversation"));
    transcriptView kept(&window);
    kept.keepOutOfViewIn(own);
    kept.outOfViewLimit = 100'000;
    kept.viewLimit = 50'000;
    kept.appendEntry(QStringLiteral("bob: "), QStringLiteral("before"), QString(), annColor, {},
                     {});
    {
      textSpill conversation(file);
      conversation.readersHoldFile = true;
      conversation.memoryLimit = 4096;
      conversation.append(text);
      kept.appendEntry(QStringLiteral("ann: "), conversation.reader(), QString(), annColor, {}, {});
    }  // the alert window closed
    for (int turns = 0; turns < 1000 && kept.showing(); ++turns) {
      ASSERT_TRUE(QFile::exists(file));
      QCoreApplication::processEvents();
    }
    ASSERT_FALSE(kept.showing());
    // Read through; what the view shows and the last of the text out of view are in memory.
    EXPECT_TRUE(QFile::exists(file));
    ASSERT_LT(QFileInfo(own).size(), text.size());
    switch (what) {
      case then::moreText:
        kept.appendEntry(QStringLiteral("bob: "), QString(200'000, u'x'), QString(), annColor, {},
                         {});
        ASSERT_TRUE(QTest::qWaitFor([&] { return !kept.showing(); }, 60'000));
        ASSERT_GT(QFileInfo(own).size(), text.size());
        EXPECT_TRUE(kept.plainText().contains(
            QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n"))));
        break;
      case then::keptAll:
        ASSERT_TRUE(kept.keepAllInFile());
        break;
      case then::cleared:
        kept.clearTranscript();
        break;
    }
    EXPECT_FALSE(QFile::exists(file));
    kept.clearTranscript();
  }
}

// Each writer's share of the transcript's text not yet archived, in UTF-8 bytes, by the name that
// heads his entries whatever its case: a conversation counts whole as it is handed on. An
// archive frees what it took; clearing frees all.
TEST_F(transcriptViewTest, eachWriterHasAShareOfTheTextNotArchived) {
  transcript.addMessageToTranscript(*received("Ann", QStringLiteral(u"héllo")));
  transcript.addMessageTextToTranscript("me", "own 😀", "", nullptr, 0);
  transcript.addMessageTextToTranscript("", "", "Transcript Archived", nullptr, 0);
  const auto taken = transcript.unarchivedShares();
  EXPECT_EQ(taken, (conversationTranscript::textShares{{"ann", 6}, {"me", 8}}));
  transcript.addConversationToTranscript(
      *received("ANN", "ab"),
      std::make_unique<stringSource>(QStringLiteral(u"ü€").repeated(400'000)));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !view.showing(); }, 60'000));
  EXPECT_EQ(transcript.unarchivedTextOf("aNN"), 6 + 2 + 5 * 400'000);
  transcript.archived(taken);
  EXPECT_EQ(transcript.unarchivedShares(),
            (conversationTranscript::textShares{{"ann", 2 + 5 * 400'000}}));
  transcript.clear();
  EXPECT_TRUE(transcript.unarchivedShares().isEmpty());
}

TEST_F(transcriptViewTest, theToolsSwitchesTurnTheirSettingsOver) {
  transcript.ToolsTimestamps_Action();
  transcript.ToolsRecipients_Action();
  transcript.ToolsRecipients_Action();
  EXPECT_TRUE(prefs.get("showTimestamps").toBool());
  EXPECT_FALSE(prefs.get("showRecipients").toBool());
}

}  // namespace
}  // namespace quillet
