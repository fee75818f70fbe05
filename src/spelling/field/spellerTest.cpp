// The live-spelling field offscreen, with a hand-moved clock: its timers are driven by hand.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>

#include "core/fakeTickClock.h"
#include "core/ui/eventLoopTurns.h"
#include "core/ui/uiTestApp.h"
#include "spelling/field/speller.h"
#include "spelling/field/spellerUndoerMenuHandler.h"
#include "spelling/spellingTestSupport.h"

namespace quillet {
namespace {

using ranges = std::vector<std::pair<int32_t, int32_t>>;

class spellerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    spellingTest::useGeneratedDictionary();
    SpellerStuff::spellerStartUser(data.filePath("user words"));
    // Only the test moves the timers on.
    field.marker.timer.setInterval(1'000'000);
    field.correctionStarter.timer.setInterval(1'000'000);
    field.resize(400, 80);
  }
  void TearDown() override { SpellerStuff::spellerReset(); }

  // Lets the running pass end (bounded).
  void finishPass() {
    QElapsedTimer spent;
    spent.start();
    while (field.corrector && spent.elapsed() < 10'000)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_EQ(field.corrector, nullptr);
  }
  // Runs the pass to its end and the marker's tick.
  void passAndMark() {
    finishPass();
    field.marker.Event_Action();
  }
  void select(int start, int length) {
    field.core().target().setSelStart(start);
    field.core().target().setSelLength(length);
  }
  QStringList menuTexts() {
    QStringList out;
    for (const menuItemModel& item : field.spellingMenu().setMenu())
      out << (item.separator ? "-" : item.text + (item.enabled ? "" : " (off)"));
    return out;
  }
  int indexOf(const QString& text) {
    const auto items = field.spellingMenu().setMenu();
    for (size_t k = 0; k < items.size(); ++k)
      if (items[k].text == text) return int(k);
    return -1;
  }

  QApplication& app = uiTestApp();  // before the field
  QTemporaryDir data;
  fakeTickClock clock;
  speller field{nullptr, clock};
};

TEST_F(spellerTest, aMisspelledWordAndABlankAreMarkedAtTheMarkerTick) {
  // The window takes the keys as from any undoable field; the field still sees word ends.
  QStringList windowSaw;
  field.core().keyDown = [&windowSaw](const QString& key) {
    windowSaw << key;
    return false;
  };
  field.autoSpell(true);
  QTest::keyClicks(&field, "recieve");
  EXPECT_EQ(field.corrector, nullptr);  // no word has ended yet
  QTest::keyClicks(&field, " ");
  ASSERT_NE(field.corrector, nullptr);
  EXPECT_EQ(windowSaw.join(""), "recieve ");
  finishPass();
  EXPECT_TRUE(field.markedRanges().empty());  // the marker puts them on
  field.marker.Event_Action();
  EXPECT_EQ(field.markedRanges(), (ranges{{0, 7}}));
  EXPECT_EQ(field.uncorrectedStart, 8);
  EXPECT_FALSE(field.marker.timer.isActive());
  // A mark is an extra selection in the marking colour: the text's own format is untouched.
  ASSERT_EQ(field.extraSelections().size(), 1);
  EXPECT_EQ(field.extraSelections()[0].format.foreground().color(), QColor(200, 0, 200));
  QTextCursor inside(field.document());
  inside.setPosition(3);
  EXPECT_FALSE(inside.charFormat().fontUnderline());
  EXPECT_EQ(field.toPlainText(), "recieve ");

  SpellerStuff::setIncorrectColor({0, 0, 255});
  field.recolorMarks();
  EXPECT_EQ(field.extraSelections()[0].format.foreground().color(), QColor(0, 0, 255));
}

TEST_F(spellerTest, aPauseChecksToTheEnd) {
  field.autoSpell(true);
  QTest::keyClicks(&field, "hello ");
  passAndMark();  // the blank after "hello" checked that far
  clock.advanceSeconds(0.2);
  QTest::keyClicks(&field, "wrld");
  EXPECT_EQ(field.corrector, nullptr);
  field.correctionStarter.Event_Action();  // within a second of the last change: nothing
  EXPECT_EQ(field.corrector, nullptr);
  clock.advanceSeconds(1.5);
  field.correctionStarter.Event_Action();
  ASSERT_NE(field.corrector, nullptr);
  passAndMark();
  EXPECT_EQ(field.markedRanges(), (ranges{{6, 4}}));
  field.correctionStarter.Event_Action();  // nothing changed since that pass
  EXPECT_EQ(field.corrector, nullptr);
}

TEST_F(spellerTest, aPasteChecksToTheEnd) {
  field.autoSpell(true);
  QGuiApplication::clipboard()->setText("teh cat recieve");
  field.menuHandler("EditPaste");
  ASSERT_NE(field.corrector, nullptr);
  passAndMark();
  EXPECT_EQ(field.markedRanges(), (ranges{{0, 3}, {8, 7}}));
}

// A long paste goes in by slices without a pass, or a read of the whole text, for each slice;
// once it is in, a pass checks it, its many marks go on over several turns of the event loop,
// and a word after the cuts of a long line is marked where it stands in the text.
TEST_F(spellerTest, aLongPasteIsCheckedOnceItIsIn) {
  field.resize(300, 80);
  field.show();
  field.autoSpell(true);
  // The line of letters is cut without a blank, then after the blank before "recieve".
  const QString line = eventLoopTurns::unbrokenLine(3'000);
  constexpr int kLines = 20'000;
  const QString text = line + " recieve" + QStringLiteral(" a cat teh dog\n").repeated(kLines);
  QGuiApplication::clipboard()->setText(text);
  eventLoopTurns::charactersWorked worked(*field.document());
  field.menuHandler("EditPaste");
  ASSERT_TRUE(field.pasting());
  qsizetype most = worked.take();
  for (int turns = 0; field.pasting() && turns < 100'000; ++turns) {
    QCoreApplication::processEvents();
    most = std::max(most, worked.take());
  }
  ASSERT_FALSE(field.pasting());
  EXPECT_LE(most, eventLoopTurns::kTurnMost);
  ASSERT_NE(field.corrector, nullptr);
  passAndMark();
  EXPECT_LT(field.markedRanges().size(), size_t(kLines)) << "every mark put on in one turn";
  for (int turns = 0; field.markedRanges().size() < kLines + 2 && turns < 100'000; ++turns)
    QCoreApplication::processEvents();
  const auto marked = field.markedRanges();
  ASSERT_EQ(marked.size(), size_t(kLines + 2));
  EXPECT_EQ(marked[0], std::make_pair(0, 3'000));
  EXPECT_EQ(marked[1], std::make_pair(3'001, 7));
  EXPECT_EQ(marked[2], std::make_pair(3'015, 3));
  EXPECT_EQ(field.extraSelections()[1].cursor.selectedText(), "recieve");
  EXPECT_EQ(field.extraSelections()[2].cursor.selectedText(), "teh");
}

TEST_F(spellerTest, typingDuringAPassRestartsIt) {
  field.autoSpell(true);
  field.sliceMilliseconds = 0;  // one word a slice
  QGuiApplication::clipboard()->setText("recieve teh zzzq okay");
  field.menuHandler("EditPaste");
  QCoreApplication::processEvents();  // the pass has copied the text and checked one word
  ASSERT_NE(field.corrector, nullptr);
  select(0, 0);
  QTest::keyClicks(&field, "x");
  finishPass();
  field.marker.Event_Action();
  EXPECT_TRUE(field.markedRanges().empty());  // the stale result is dropped
  ASSERT_NE(field.corrector, nullptr);        // and a new pass runs
  passAndMark();
  field.forceFullSpellCorrection();
  passAndMark();
  EXPECT_EQ(field.markedRanges(), (ranges{{0, 8}, {9, 3}, {13, 4}}));
}

TEST_F(spellerTest, autoSpellOffClearsTheMarksAndKeepsTheSelection) {
  field.autoSpell(true);
  QTest::keyClicks(&field, "teh recieve ");
  passAndMark();  // the pass asked for at the first blank; the second was dropped meanwhile
  field.forceFullSpellCorrection();
  passAndMark();
  ASSERT_EQ(field.markedRanges().size(), 2u);
  select(1, 5);
  field.autoSpell(false);
  EXPECT_TRUE(field.markedRanges().empty());
  EXPECT_TRUE(field.extraSelections().isEmpty());
  EXPECT_EQ(field.core().target().selStart(), 1);
  EXPECT_EQ(field.core().target().selLength(), 5);
  // Check Spelling still checks and marks with live checking off.
  field.forceFullSpellCorrection();
  passAndMark();
  EXPECT_EQ(field.markedRanges().size(), 2u);
}

TEST_F(spellerTest, withoutADictionaryLiveCheckingStaysOff) {
  SpellerStuff::spellerPublishDictionary(nullptr);
  field.autoSpell(true);
  EXPECT_FALSE(field.autoSpelling);
  QTest::keyClicks(&field, "teh ");
  EXPECT_EQ(field.corrector, nullptr);
  EXPECT_EQ(menuTexts(), (QStringList{"Cut (off)", "Copy (off)", "Paste"}));
}

TEST_F(spellerTest, undoAfterMarkingRestoresTheTextWithTheHistoryIntact) {
  field.autoSpell(true);
  QTest::keyClicks(&field, "recieve ");
  passAndMark();
  ASSERT_EQ(field.markedRanges(), (ranges{{0, 7}}));
  field.core().editUndo();  // the typing was one step; the marks added none
  EXPECT_EQ(field.text(), "");
  EXPECT_TRUE(field.markedRanges().empty());
  ASSERT_TRUE(field.core().canRedo());
  field.core().editRedo();
  EXPECT_EQ(field.text(), "recieve ");
}

TEST_F(spellerTest, theMenuForEachKindOfSelection) {
  SpellerStuff::gWordUser()->insert("Quillet");
  field.setText("recieve receive Quillet zzzxqj teh cat");
  const QStringList edit = {"Cut", "Copy", "Paste"};
  select(0, 7);
  EXPECT_EQ(menuTexts().mid(0, 7), edit + QStringList({"-", "receive", "received", "receiver"}));
  EXPECT_EQ(menuTexts().mid(menuTexts().size() - 3),
            (QStringList{"-", "Add Word To Dictionary", "Remove Word from Dictionary (off)"}));
  select(8, 7);  // a correct word: suggestions, neither command
  EXPECT_TRUE(menuTexts().contains("receive"));
  EXPECT_TRUE(menuTexts().endsWith("Remove Word from Dictionary (off)"));
  EXPECT_TRUE(menuTexts().contains("Add Word To Dictionary (off)"));
  select(16, 7);  // a user word
  EXPECT_TRUE(menuTexts().contains("Add Word To Dictionary (off)"));
  EXPECT_TRUE(menuTexts().endsWith("Remove Word from Dictionary"));
  select(24, 6);
  EXPECT_EQ(menuTexts(),
            edit + QStringList({"-", "<no suggestions> (off)", "-", "Add Word To Dictionary",
                                "Remove Word from Dictionary (off)"}));
  select(31, 7);  // several words: the edit items only
  EXPECT_EQ(menuTexts(), edit);
  select(0, 0);
  EXPECT_EQ(menuTexts(), (QStringList{"Cut (off)", "Copy (off)", "Paste"}));
}

TEST_F(spellerTest, aChosenSuggestionReplacesTheWordAsOneUndoableStep) {
  QTest::keyClicks(&field, "I recieve");
  select(2, 7);
  const int receive = indexOf("receive");
  ASSERT_GT(receive, 3);
  field.spellingMenu().handleResult("receive", receive);
  EXPECT_EQ(field.text(), "I receive");
  field.core().editUndo();
  EXPECT_EQ(field.text(), "I recieve");
}

TEST_F(spellerTest, addAndRemoveRewriteUserWordsAndRecheck) {
  field.autoSpell(true);
  field.setText("zib zib");
  passAndMark();
  ASSERT_EQ(field.markedRanges(), (ranges{{0, 3}, {4, 3}}));
  select(4, 3);
  field.spellingMenu().handleResult("Add Word To Dictionary", indexOf("Add Word To Dictionary"));
  EXPECT_EQ(testFiles::readFile(data.filePath("user words")), "zib\r\n");
  passAndMark();  // from the chosen occurrence on; the earlier one waits for a later pass
  EXPECT_EQ(field.markedRanges(), (ranges{{0, 3}}));
  select(4, 3);
  field.spellingMenu().handleResult("Remove Word from Dictionary",
                                    indexOf("Remove Word from Dictionary"));
  EXPECT_EQ(testFiles::readFile(data.filePath("user words")), "");
  passAndMark();
  EXPECT_EQ(field.markedRanges(), (ranges{{0, 3}, {4, 3}}));
}

TEST_F(spellerTest, aSelectionHoldingALineEndCannotBeAdded) {
  field.setMultiLine(true);
  field.setText("zib\nzab");
  select(0, 7);
  EXPECT_TRUE(menuTexts().contains("Add Word To Dictionary (off)"));
  field.spellingMenu().handleResult("Add Word To Dictionary", 99);
  EXPECT_TRUE(SpellerStuff::gWordUser()->isEmpty());
  EXPECT_FALSE(QFile::exists(data.filePath("user words")));
}

TEST_F(spellerTest, aClickBeforeTheCheckedTextMovesTheCheckBack) {
  field.autoSpell(true);
  field.setText("hello world again");
  passAndMark();
  EXPECT_EQ(field.uncorrectedStart, 17);
  select(8, 0);  // inside "world"
  EXPECT_EQ(field.uncorrectedStart, 6);
  field.core().editSelectAll();
  EXPECT_EQ(field.uncorrectedStart, 0);
}

}  // namespace
}  // namespace quillet
