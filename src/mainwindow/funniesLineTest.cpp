/*
 * Tests the line of sayings at two levels: the pure parsing functions on byte tables, then a whole
 * funniesLine on a real label, a temporary file and two controls in an unshown window. Tests
 * replace `random` with a fixed number, so each read starts at a known byte. The last test reads
 * the file shipped with the program and checks that its lines suit the reading window.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>

#include "core/ZQprefs.h"
#include "core/testSettingsRecords.h"
#include "core/ui/uiTestApp.h"
#include "mainwindow/funniesLine.h"

namespace quillet {
namespace {

TEST(funniesLine, sayingTable) {
  struct row {
    QByteArray window;
    std::optional<QString> saying;
  } rows[] = {
      {"ng one\rtwo\rthree", "two"},
      {"ng one\ntwo\nthree", "two"},
      {"ng one\r\ntwo\r\nthree", "two"},
      {"\ntwo\r\n", "two"},          // begins on the LF of a CR LF
      {"one\r", std::nullopt},       // ends on a CR whose LF was not read
      {"one\r\ntwo", std::nullopt},  // the last line, without its line end
      {"a long saying cut off", std::nullopt},
      {"", std::nullopt},
      {"x\r\r", ""},
      {"x\rcaf\xc3\xa9\r", "caf\u00e9"},
  };
  for (const row& r : rows)
    EXPECT_EQ(funniesLine::sayingIn(r.window), r.saying) << r.window.toStdString();
  EXPECT_EQ(funniesLine::firstLine("first\r\nsecond"), QStringLiteral("first"));
  EXPECT_EQ(funniesLine::firstLine("only"), QStringLiteral("only"));
}

// Starts each test with the label hidden and no file written, so a test that needs sayings calls
// writeFile first.
class funniesLineTest : public ::testing::Test {
 protected:
  // Runs before a fixture object is built, because its QWidget members need the application to
  // exist.
  static void SetUpTestSuite() { uiTestApp(); }
  void SetUp() override {
    window.resize(582, 465);
    for (QWidget* w : {&fixed, &grows}) w->setParent(&window);
    fixed.setGeometry(21, 15, 50, 18);
    // The bottom edge is at 36 + 219 = 255 and must stay there when the line shows.
    grows.setGeometry(20, 36, 375, 219);
    line.addRoomControl(&fixed, false);
    line.addRoomControl(&grows, true);
    label.hide();
  }
  void writeFile(const QByteArray& bytes) {
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  }

  QTemporaryDir dir;
  testSettingsRecords records;
  ZQprefs prefs{dir.path()};
  QString file = dir.filePath("Quillet Funnies.txt");
  // Declared before its children: members are destroyed in reverse order, so the children leave
  // the window first and it never tries to delete them.
  QWidget window;
  QLabel label{&window};
  QWidget fixed, grows;
  // The lambda reads `file` at each call, so a test can point the line at another file later.
  funniesLine line{label, prefs, [this] { return file; }};
};

TEST_F(funniesLineTest, aShortFileAlwaysShowsItsSecondLine) {
  writeFile("first\r\n<b>second</b> & co\r\nthird\r\n");
  // The file has 34 bytes, so even 0.999 gives a start below zero and the read covers the whole
  // file from byte 0.
  for (double r : {0.0, 0.5, 0.999}) {
    line.random = [r] { return r; };
    label.clear();
    line.getFunny();
    EXPECT_EQ(label.text(), QStringLiteral("<b>second</b> & co")) << r;
  }
  EXPECT_EQ(label.textFormat(), Qt::PlainText);
}

TEST_F(funniesLineTest, aWindowInsideALongSayingShowsTheFirstLine) {
  // 416 bytes in all: 0.5 gives 208 - 80 = 128, and bytes 128 to 287 are all "x". With no line end
  // in the window, the first line is the fallback.
  writeFile("the first\n" + QByteArray(400, 'x') + "\nlast\n");
  line.random = [] { return 0.5; };
  line.getFunny();
  EXPECT_EQ(label.text(), QStringLiteral("the first"));
}

TEST_F(funniesLineTest, aMissingFileTurnsTheLineOff) {
  label.setText("kept");
  prefs.set("showFunnies", true);
  line.getFunny();
  EXPECT_FALSE(prefs.get("showFunnies").toBool());
  EXPECT_EQ(label.text(), QStringLiteral("kept"));
}

TEST_F(funniesLineTest, hidingAndShowingRestoreEveryPlace) {
  const QRect fixedAt = fixed.geometry(), growsAt = grows.geometry();
  line.setFunniesVisState(true);
  line.setFunniesVisState(true);  // announced twice: moved once
  EXPECT_FALSE(label.isHidden());
  EXPECT_EQ(fixed.geometry(), fixedAt.translated(0, 18));
  // The top goes from 36 to 54 and the height from 219 to 201, which keeps the bottom at 255.
  EXPECT_EQ(grows.geometry(), QRect(20, 54, 375, 201));
  line.setFunniesVisState(false);
  line.setFunniesVisState(false);
  EXPECT_TRUE(label.isHidden());
  EXPECT_EQ(fixed.geometry(), fixedAt);
  EXPECT_EQ(grows.geometry(), growsAt);
}

TEST_F(funniesLineTest, theProgramsOwnFileReadsAsSayings) {
  QFile own(QStringLiteral(QUILLET_RESOURCES_DIR "/Quillet Funnies.txt"));
  ASSERT_TRUE(own.open(QIODevice::ReadOnly));
  const QByteArray bytes = own.readAll();
  const QStringList sayings = QString::fromUtf8(bytes).split(u'\n', Qt::SkipEmptyParts);
  EXPECT_GE(sayings.size(), 24);
  // Short lines also keep the reading reliable: at one byte a character, a cut line and a whole
  // one with their line ends take at most 76 + 76 = 152 bytes, within the 160 read.
  for (const QString& s : sayings) EXPECT_LE(s.size(), 75) << s.toStdString();  // fits the line
  file = own.fileName();
  // Steps the start from 0.0 to 0.98, so windows that run past the file's end are tried too.
  for (int i = 0; i < 50; ++i) {
    line.random = [i] { return i / 50.0; };
    line.getFunny();
    EXPECT_TRUE(sayings.contains(label.text())) << i << " " << label.text().toStdString();
  }
}

}  // namespace
}  // namespace quillet
