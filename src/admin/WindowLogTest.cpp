#include <gtest/gtest.h>

#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTextCursor>
#include <algorithm>

#include "admin/WindowLog.h"
#include "core/ZQprefs.h"
#include "core/appContext.h"
#include "core/logger.h"
#include "core/stringUtilities.h"
#include "core/testFiles.h"
#include "core/ui/uiTestApp.h"

namespace quillet {
namespace {

class levelCounter : public prefsClient {
 public:
  void prefChanged(const QString&, const variant&, const variant&) override { ++changes; }
  int changes = 0;
};

class WindowLogTest : public ::testing::Test {
 protected:
  WindowLogTest() {
    uiTestApp();
    QDir().mkpath(dataFolder());
    log.currentDateTime = [] { return QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7)); };
  }
  ~WindowLogTest() override { theApp().quitting = false; }

  QString dataFolder() const { return folder.filePath("Data"); }
  QString logPath() const { return dataFolder() + "/log"; }
  std::unique_ptr<WindowLog> open() {
    auto w = std::make_unique<WindowLog>(log, prefs, winStates, dataFolder());
    log.myEditField = w->log_txt;
    return w;
  }
  std::unique_ptr<ZQprefs> reloadedPrefs() const {
    return std::make_unique<ZQprefs>(folder.path());
  }

  QTemporaryDir folder;
  ZQprefs prefs{folder.path()};
  preferences winStates{folder.path(), nullptr, "window states", "prefs", "Preferences"};
  logger log;
};

// The field holds the file as it stood, its CR LF line ends as the field's own, then every line
// logged since; the file itself is the logger's alone.
TEST_F(WindowLogTest, showsTheFileAtStartThenEveryNewLine) {
  testFiles::writeFile(logPath(), "first\r\nZoë <b>second</b>\r\n");
  log.file = logPath();
  auto w = open();
  EXPECT_EQ(w->log_txt->toPlainText(), "first\nZoë <b>second</b>\n");
  log.log(4, "", "third <i>from a peer</i>");
  const QString shown = w->log_txt->toPlainText();
  EXPECT_TRUE(shown.startsWith("first\nZoë <b>second</b>\n")) << shown.toStdString();
  EXPECT_TRUE(shown.endsWith("\tthird <i>from a peer</i>\n")) << shown.toStdString();
  EXPECT_EQ(shown.count('\n'), 3);
  EXPECT_EQ(w->log_txt->length(), w->log_txt->text().size());
  EXPECT_FALSE(w->isVisible());  // nothing stored: hidden
}

TEST_F(WindowLogTest, noLogFileLeavesTheFieldEmpty) {
  auto w = open();
  EXPECT_EQ(w->log_txt->toPlainText(), "");
}

// Clear empties the window only; later lines show alone in it and follow the rest in the file.
TEST_F(WindowLogTest, clearEmptiesTheFieldAndLeavesTheFile) {
  testFiles::writeFile(logPath(), "old line\r\n");
  log.file = logPath();
  auto w = open();
  log.log(4, "", "before");
  const QByteArray file = testFiles::readFile(logPath());
  w->clear_but->click();
  EXPECT_EQ(w->log_txt->toPlainText(), "");
  EXPECT_EQ(testFiles::readFile(logPath()), file);
  log.log(4, "", "after");
  EXPECT_TRUE(w->log_txt->toPlainText().endsWith("\tafter\n"));
  EXPECT_FALSE(w->log_txt->toPlainText().contains("before"));
  EXPECT_TRUE(testFiles::readFile(logPath()).startsWith("old line\r\n"));
  EXPECT_TRUE(testFiles::readFile(logPath()).contains("before"));
}

TEST_F(WindowLogTest, storedLevelSelectsItsItem) {
  const std::vector<std::pair<int32_t, QString>> cases = {
      {0, "Off"},       {3, "Errors"}, {4, "Standard"}, {5, "Detailed"},
      {6, "Debugging"}, {7, "Off"},    {-1, "Off"}};
  for (const auto& [level, item] : cases) {
    prefs.set("logLevel", variant(level));
    log.logLevel = level;
    auto w = open();
    EXPECT_EQ(w->level_pop->currentText(), item) << level;
    EXPECT_EQ(log.logLevel, level);  // showing a level changes nothing
  }
}

// A choice is the logger's level at once and is stored at once; the level the logger already
// has changes nothing, stores nothing.
TEST_F(WindowLogTest, choosingALevelSetsTheLoggerAndStoresItAtOnce) {
  levelCounter counter;
  prefs.registerPrefClient(counter, "logLevel");
  log.logLevel = 4;
  auto w = open();
  const std::vector<std::pair<int, int32_t>> choices = {{2, 4}, {1, 3}, {0, 0}, {4, 6}, {3, 5}};
  int expectedChanges = 0;
  for (const auto& [item, level] : choices) {
    const bool change = level != log.logLevel;
    w->level_pop->setCurrentIndex(item);
    emit w->level_pop->activated(item);
    expectedChanges += change;
    EXPECT_EQ(log.logLevel, level) << item;
    EXPECT_EQ(counter.changes, expectedChanges) << item;
    EXPECT_EQ(reloadedPrefs()->get("logLevel").toInt(), level) << item;
  }
  log.log(5, "", "detailed line");
  EXPECT_TRUE(w->log_txt->toPlainText().contains("detailed line"));
  log.log(6, "", "debugging line");
  EXPECT_FALSE(w->log_txt->toPlainText().contains("debugging line"));

  // A level the pop-up does not hold shows "Off"; choosing "Off" then sets 0.
  log.logLevel = 7;
  emit w->level_pop->activated(0);
  EXPECT_EQ(log.logLevel, 0);
  EXPECT_EQ(reloadedPrefs()->get("logLevel").toInt(), 0);
}

// Closing while the program runs only hides; the window and its text live on. Whether it was
// shown at quit is what the next start shows.
TEST_F(WindowLogTest, closingHidesAndTheNextStartShowsItAsItWasAtQuit) {
  {
    auto w = open();
    w->show();
    log.log(4, "", "one");
    EXPECT_FALSE(w->close());
    EXPECT_FALSE(w->isVisible());
    log.log(4, "", "two");
    w->show();
    EXPECT_TRUE(w->log_txt->toPlainText().contains("one"));
    EXPECT_TRUE(w->log_txt->toPlainText().contains("two"));
    theApp().quitting = true;  // shown at quit, and closed by it
    EXPECT_TRUE(w->close());
    EXPECT_FALSE(w->isVisible());
    log.myEditField = nullptr;
  }
  theApp().quitting = false;
  {
    auto w = open();
    EXPECT_TRUE(w->isVisible());
    w->hide();
    log.myEditField = nullptr;
  }
  auto w = open();
  EXPECT_FALSE(w->isVisible());
}

// The logger measures the field by its length alone: it must be the length of its text, line
// ends and the cut included.
TEST_F(WindowLogTest, lengthIsThatOfTheTextAsTheLoggerWritesAndCutsIt) {
  auto w = open();
  logTextField& view = *w->log_txt;
  EXPECT_EQ(view.length(), 0);
  for (int i = 0; i < 400; ++i) {
    log.log(4, QStringLiteral("c"), QString(80, 'x') + QStringLiteral("\r\nsecond 😀 line"));
    ASSERT_EQ(view.length(), view.text().size()) << i;
  }
  EXPECT_LE(view.length(), logger::viewLimit + 200);
  EXPECT_GE(view.length(), logger::viewKeep);
  EXPECT_TRUE(view.text().endsWith(QStringLiteral("second 😀 line\n")));
}

// A directional control in a line of the log (one logged unescaped, or an old log file's) shows
// as a mark that turns nothing around it, and the field's text and a copy give it back, through
// appends, cuts and text put in between.
TEST_F(WindowLogTest, directionalControlsShowAsMarksAndAreGivenBack) {
  const QString line = QStringLiteral(u"refused control mail \"x\u202etxt.exe\" from Eve\u2067 ok");
  testFiles::writeFile(logPath(), (line + QStringLiteral("\r\n")).toUtf8());
  auto w = open();
  logTextField& view = *w->log_txt;
  log.log(4, "", QStringLiteral(u"from \u202bEve\u200f kind \u2066x"));
  QString expected = view.text();
  EXPECT_TRUE(expected.startsWith(line + '\n')) << expected.toStdString();
  EXPECT_TRUE(expected.endsWith(QStringLiteral(u"\tfrom \u202bEve\u200f kind \u2066x\n")));

  auto check = [&](const char* step) {
    SCOPED_TRACE(step);
    const QString shown = view.toPlainText();
    EXPECT_EQ(std::count_if(shown.begin(), shown.end(), stringUtilities::isDirectionControl), 0);
    EXPECT_EQ(view.text(), expected);
    EXPECT_EQ(view.length(), expected.size());
    // A copy of the whole field, and of a stretch that begins past its start.
    view.selectAll();
    view.copy();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), expected);
    QTextCursor stretch(view.document());
    stretch.setPosition(3);
    stretch.setPosition(int(expected.size()) - 3, QTextCursor::KeepAnchor);
    view.setTextCursor(stretch);
    view.copy();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), expected.mid(3, expected.size() - 6));
  };
  check("shown");
  view.removeLeading(23);  // into the line, past its first control
  expected.remove(0, 23);
  check("cut");
  QTextCursor between(view.document());
  between.setPosition(4);
  view.setTextCursor(between);
  view.insertText(QStringLiteral(u"a\u202e\r\nb\u2069"));
  expected.insert(4, QStringLiteral(u"a\u202e\nb\u2069"));
  check("put in between");
  view.setText(QStringLiteral(u"\u202dnew text, set whole"));
  expected = QStringLiteral(u"\u202dnew text, set whole");
  check("set");
}

}  // namespace
}  // namespace quillet
