#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <vector>

#include "core/appContext.h"
#include "core/betaStuff.h"
#include "core/exceptions.h"
#include "core/logger.h"
#include "core/testFiles.h"

namespace quillet {
namespace {

// The lines below are pinned to en_US and UTC. The test properties mean to set both, but the
// discovered tests of this CMake get only the first variable of their ENVIRONMENT list, so the
// program pins them itself, before anything asks Qt for the system locale or zone.
const bool pinned = [] {
  setenv("LC_ALL", "en_US.UTF-8", 1);
  setenv("TZ", "UTC", 1);
  tzset();
  return true;
}();

// The fixed moment of every line below, and how en_US writes it in UTC.
const QDateTime moment(QDate(2006, 1, 2), QTime(15, 4, 5));
const QString stamp = QStringLiteral("1/2/06\t3:04:05 PM UTC\t");

class fakeView : public logView {
 public:
  QString content;
  QString text() const override { return content; }
  void setText(const QString& t) override { content = t; }
};

class throwingView : public fakeView {
 public:
  void append(const QString&) override { throw NilObjectException("view"); }
};

QStringList debugLines;
void captureDebug(QtMsgType, const QMessageLogContext& context, const QString& message) {
  if (QByteArray(context.category) == "quillet.log") debugLines << message;
}

QByteArray readAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

void writeAll(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  ASSERT_EQ(f.write(bytes), bytes.size());
}

// The last `n` code points of `s`, counted the slow and obvious way.
QString lastCodePoints(const QString& s, qsizetype n) {
  const QList<uint> all = s.toUcs4();
  const auto from = all.size() > n ? all.size() - n : 0;
  const QList<uint> tail = all.mid(from);
  return QString::fromUcs4(reinterpret_cast<const char32_t*>(tail.data()), tail.size());
}

// Text of `n` characters mixing 1-, 2-, 3- and 4-byte UTF-8 characters (the last one a
// surrogate pair in UTF-16), so that bytes, UTF-16 units and characters all differ.
QString mixedText(qsizetype n) {
  const QString pieces[] = {QStringLiteral("a"), QStringLiteral("\u00e9"), QStringLiteral("\u20ac"),
                            QString::fromUcs4(U"\U0001F600", 1)};
  QString s;
  for (qsizetype i = 0; i < n; ++i) s += pieces[i % 4];
  return s;
}

class loggerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (QLocale::system().name() != QLatin1String("en_US") ||
        moment.timeZoneAbbreviation() != QLatin1String("UTC")) {
      GTEST_SKIP() << "needs LC_ALL=en_US.UTF-8 and TZ=UTC, as ctest sets them; have "
                   << QLocale::system().name().toStdString() << " "
                   << moment.timeZoneAbbreviation().toStdString();
    }
    ASSERT_TRUE(dir.isValid());
    path = dir.filePath(QStringLiteral("log"));
    log.currentDateTime = [] { return moment; };
    log.file = path;
    log.myEditField = &view;
    debugLines.clear();
    previousHandler = qInstallMessageHandler(captureDebug);
  }
  void TearDown() override { qInstallMessageHandler(previousHandler); }

  QTemporaryDir dir;
  QString path;
  fakeView view;
  logger log;
  QtMessageHandler previousHandler = nullptr;
};

TEST_F(loggerTest, lineIsDateTimeCategoryTextWithCrInViewAndCrLfInFile) {
  log.log(4, QString(), QStringLiteral("no category"));
  log.log(4, QStringLiteral("net"), QStringLiteral("tab\there\nand a line end"));
  const QString first = stamp + QStringLiteral("no category");
  const QString second = stamp + QStringLiteral("net\ttab\there\nand a line end");
  EXPECT_EQ(view.content, first + '\r' + second + '\r');
  EXPECT_EQ(readAll(path),
            (first + QStringLiteral("\r\n") + second + QStringLiteral("\r\n")).toUtf8());
  EXPECT_EQ(QFile(path).permissions() & 0x7077, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

TEST_F(loggerTest, levelDecidesWhereAnEntryGoes) {
  struct row {
    int level, logLevel;
    bool written, debug;
  };
  const row rows[] = {
      {5, 4, false, false}, {5, 6, true, false}, {4, 4, true, false}, {1, 0, false, false},
      {8, 0, false, true},  {8, 8, true, true},  {8, 9, true, true},  {9, 8, false, false},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(testing::Message() << "level " << r.level << " logLevel " << r.logLevel);
    view.content.clear();
    QFile::remove(path);
    debugLines.clear();
    log.logLevel = r.logLevel;
    log.log(r.level, QStringLiteral("c"), QStringLiteral("t"));
    const QString line = stamp + QStringLiteral("c\tt");
    EXPECT_EQ(view.content, r.written ? line + '\r' : QString());
    EXPECT_EQ(QFile::exists(path), r.written);
    EXPECT_EQ(debugLines, r.debug ? QStringList{line} : QStringList{});
  }
}

TEST_F(loggerTest, fileIsWrittenWithoutAViewAndViewWithoutAFile) {
  log.myEditField = nullptr;
  log.log(4, QString(), QStringLiteral("no window yet"));
  EXPECT_EQ(readAll(path), (stamp + QStringLiteral("no window yet\r\n")).toUtf8());

  log.myEditField = &view;
  log.file.clear();
  log.log(4, QString(), QStringLiteral("no file"));
  EXPECT_EQ(view.content, stamp + QStringLiteral("no file\r"));
  EXPECT_EQ(readAll(path), (stamp + QStringLiteral("no window yet\r\n")).toUtf8());
}

TEST_F(loggerTest, fileIsCutToItsLastCharactersOnceWellPastItsCap) {
  const QByteArray line = (stamp + QStringLiteral("new")).toUtf8() + "\r\n";
  // Characters, not bytes or UTF-16 units, decide; a file far beyond the limit is cut alike.
  for (qsizetype characters :
       {logger::fileCutPast, logger::fileCutPast + 1, 3 * logger::fileCutPast}) {
    SCOPED_TRACE(characters);
    const QString old = mixedText(characters);
    writeAll(path, old.toUtf8());
    log.log(4, QString(), QStringLiteral("new"));
    const QString kept =
        characters > logger::fileCutPast ? lastCodePoints(old, logger::fileKeep) : old;
    EXPECT_EQ(readAll(path), kept.toUtf8() + line);
  }
}

// Lines are added to the file in place; only passing the limit rewrites it, and a logger made
// afresh (the next run) goes on from what the file holds.
TEST_F(loggerTest, linesAreAddedInPlaceAndOnlyTheCutRewritesTheFile) {
  log.myEditField = nullptr;
  QString expected;  // what the file must hold, by the rule for a whole rewrite per line
  ino_t inode = 0;
  int cuts = 0;
  logger restarted;  // a new logger over the same file, as when the program starts again
  restarted.currentDateTime = [] { return moment; };
  restarted.file = path;
  for (int i = 0; cuts < 2; ++i) {
    ASSERT_LT(i, 6000);
    // Lines of mixed widths, so that bytes and characters part ways.
    const QString text = mixedText(40 + i % 60);
    const bool cut = expected.toUcs4().size() > logger::fileCutPast;
    if (cut) expected = lastCodePoints(expected, logger::fileKeep);
    expected += stamp + text + QStringLiteral("\r\n");
    (i < 300 ? log : restarted).log(4, QString(), text);
    const ino_t now = testFiles::inodeOf(path);
    if (i > 0) {
      EXPECT_EQ(now != inode, cut) << "line " << i;
    }
    inode = now;
    cuts += cut;
  }
  EXPECT_EQ(readAll(path), expected.toUtf8());
}

// Whatever others do to the file between lines, the next line lands in the file that the name
// leads to, after what it holds, and the limit is kept by what it holds.
TEST_F(loggerTest, fileChangedByOthersBetweenLinesIsFollowed) {
  const QByteArray line = (stamp + QStringLiteral("new")).toUtf8() + "\r\n";
  const QByteArray big = mixedText(logger::fileCutPast + 1).toUtf8();
  struct row {
    const char* what;
    std::function<void()> change;
    std::function<QByteArray(const QByteArray& before)> after;
  };
  const row rows[] = {
      {"removed", [&] { QFile::remove(path); }, [&](const QByteArray&) { return line; }},
      {"emptied", [&] { writeAll(path, QByteArray()); }, [&](const QByteArray&) { return line; }},
      {"grown past the limit in place",
       [&] {
         QFile f(path);
         ASSERT_TRUE(f.open(QIODevice::Append));
         f.write(big);
       },
       [&](const QByteArray& before) {
         return lastCodePoints(QString::fromUtf8(before + big), logger::fileKeep).toUtf8() + line;
       }},
      {"replaced",
       [&] {
         writeAll(path + ".new", "other\r\n");
         QFile::remove(path);
         QFile::rename(path + ".new", path);
       },
       [&](const QByteArray&) { return "other\r\n" + line; }},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    log.log(4, QString(), QStringLiteral("before"));
    const QByteArray before = readAll(path);
    r.change();
    log.log(4, QString(), QStringLiteral("new"));
    EXPECT_EQ(readAll(path), r.after(before));
  }
}

// A disk that fills during a line leaves no part of it behind.
TEST_F(loggerTest, lineCutShortByAFullDiskLeavesTheFileAsItWas) {
  log.log(4, QString(), QStringLiteral("first"));
  const QByteArray before = readAll(path);
  {
    testFiles::fileSizeLimit full(before.size() + 10);
    log.log(4, QString(), QStringLiteral("second, longer than the room left"));
  }
  EXPECT_EQ(readAll(path), before);
  log.log(4, QString(), QStringLiteral("third"));
  EXPECT_EQ(readAll(path), before + (stamp + QStringLiteral("third\r\n")).toUtf8());
}

TEST_F(loggerTest, viewIsCutToItsLast31000CharactersOncePast32000) {
  for (qsizetype characters : {qsizetype(32000), qsizetype(32001)}) {
    SCOPED_TRACE(characters);
    view.content = mixedText(characters);
    const QString kept = characters > 32000 ? lastCodePoints(view.content, 31000) : view.content;
    log.log(4, QString(), QStringLiteral("new"));
    EXPECT_EQ(view.content, kept + stamp + QStringLiteral("new\r"));
  }
}

// A widget's text is a copy made on demand: a view within its limit is not copied per line.
TEST_F(loggerTest, viewWithinItsLimitIsNotReadForEachLine) {
  class countingView : public fakeView {
   public:
    QString text() const override {
      ++reads;
      return content;
    }
    qsizetype length() const override { return content.size(); }
    void append(const QString& more) override { content += more; }
    mutable int reads = 0;
  };
  countingView counted;
  log.myEditField = &counted;
  for (int i = 0; i < 100; ++i) log.log(4, QString(), QStringLiteral("line"));
  EXPECT_EQ(counted.reads, 0);
  counted.content = QString(32001, 'x');
  log.log(4, QString(), QStringLiteral("new"));
  EXPECT_EQ(counted.content, QString(31000, 'x') + stamp + QStringLiteral("new\r"));
}

// Without CAP_DAC_OVERRIDE even root is held to a file's mode bits; the effective set is
// lowered for the scope and raised again from the permitted set.
class withoutFileOverride {
 public:
  withoutFileOverride() {
    header.version = _LINUX_CAPABILITY_VERSION_3;
    syscall(SYS_capget, &header, saved);
    __user_cap_data_struct lowered[2] = {saved[0], saved[1]};
    lowered[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
    syscall(SYS_capset, &header, lowered);
  }
  ~withoutFileOverride() { syscall(SYS_capset, &header, saved); }

 private:
  __user_cap_header_struct header{};
  __user_cap_data_struct saved[2]{};
};

TEST_F(loggerTest, unreadableFileIsLeftAloneAndUnwritableOneDoesNotStopTheView) {
  writeAll(path, "earlier log\r\n");
  ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::WriteOwner));
  {
    withoutFileOverride lowered;
    QFile probe(path);
    if (probe.open(QIODevice::ReadOnly)) GTEST_SKIP() << "cannot make an unreadable file here";
    log.log(4, QString(), QStringLiteral("new"));
  }
  QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  EXPECT_EQ(readAll(path), QByteArray("earlier log\r\n"));
  EXPECT_EQ(view.content, stamp + QStringLiteral("new\r"));

  log.file = dir.filePath(QStringLiteral("missing folder/log"));
  log.log(4, QString(), QStringLiteral("again"));
  EXPECT_EQ(view.content, stamp + QStringLiteral("new\r") + stamp + QStringLiteral("again\r"));
}

TEST_F(loggerTest, failureInsideLogIsReportedOnceWithoutLooping) {
  throwingView broken;
  log.myEditField = &broken;
  QStringList shown;
  int quits = 0;
  const betaStuff::betaHooks saved = betaStuff::hooks();
  betaStuff::hooks() = {[&](const QString& m) { shown << m; }, [&] { ++quits; }};
  theApp().theLog = &log;

  log.log(4, QString(), QStringLiteral("entry"));

  theApp().theLog = nullptr;
  betaStuff::hooks() = saved;
  ASSERT_EQ(shown.size(), 1);
  EXPECT_TRUE(
      shown[0].startsWith(QStringLiteral("NilObjectException in logger::log (core/logger.cpp:")))
      << shown[0].toStdString();
  EXPECT_EQ(quits, 1);
  EXPECT_FALSE(log.isLogging());
  // The entry reached the file before the view failed; the report itself is not logged
  // through the logger that failed.
  EXPECT_EQ(readAll(path), (stamp + QStringLiteral("entry\r\n")).toUtf8());
}

TEST(loggerPeerText, escapesControlsAndCutsTo200Characters) {
  const QString smile = QString::fromUcs4(U"\U0001F600", 1);
  struct row {
    QString in, out;
  };
  const row rows[] = {
      {QStringLiteral("plain text"), QStringLiteral("plain text")},
      {QStringLiteral("a\tb\r\nc\x1b[0m\x7f"), QStringLiteral("a\\tb\\r\\nc\\x1B[0m\\x7F")},
      {QStringLiteral("\u0085|\u2028|\u2029"), QStringLiteral("\\x85|\\u2028|\\u2029")},
      {QString(QChar(0xD800)) + 'x', QStringLiteral("\\uD800x")},
      // A peer's name or kind reorders nothing of the line around it.
      {QStringLiteral(u"Eve\u202e\u2067x\u2069\u200f\u061c"),
       QStringLiteral("Eve\\u202E\\u2067x\\u2069\\u200F\\u061C")},
      {QString(200, 'x'), QString(200, 'x')},
      {QString(201, 'x'), QString(199, 'x') + QChar(0x2026)},
      // A surrogate pair is one character; an escape is never split by the cut.
      {smile.repeated(200), smile.repeated(200)},
      {smile.repeated(201), smile.repeated(199) + QChar(0x2026)},
      {QString(192, 'x') + QStringLiteral("\x01\x02"),
       QString(192, 'x') + QStringLiteral("\\x01\\x02")},
      {QString(193, 'x') + QStringLiteral("\x01\x02"),
       QString(193, 'x') + QStringLiteral("\\x01") + QChar(0x2026)},
      {QString(1 << 20, '\n'), QStringLiteral("\\n").repeated(99) + QChar(0x2026)},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.in.left(40).toStdString());
    EXPECT_EQ(logger::peerText(r.in), r.out);
  }
}

}  // namespace
}  // namespace quillet
