/*
 * Checks how an unexpected exception becomes one report: the message is built, logged, shown
 * through a hook, and then the quit is asked for. The fixture swaps the process-wide hooks and
 * logger for recording ones, so a test reads back the box texts, the quit count and the log lines.
 * The first tests call betaException directly, and later ones reach it through guarded and
 * guardedSlot, where the reported line must match one computed with __LINE__. The last two do
 * without the fixture: one checks placeOf alone, the other runs the default quit against a real
 * event loop.
 */
#include <gtest/gtest.h>

#include <QDateTime>
#include <map>

#include "core/appContext.h"
#include "core/betaStuff.h"
#include "core/exceptions.h"
#include "core/logger.h"
#include "core/testApplication.h"

namespace quillet {
namespace {

// Stands in for the log window by keeping its text in a string. setText replaces the whole
// content, so a test can also clear `content` directly between two reports.
class recordingView : public logView {
 public:
  QString content;
  QString text() const override { return content; }
  void setText(const QString& t) override { content = t; }
};

// A kind that kindOf has no test for: its dynamic_cast to OutOfBoundsException still succeeds, so
// it is reported under the base's name.
struct customOutOfBounds : OutOfBoundsException {
  customOutOfBounds() : OutOfBoundsException("x") {}
};

// Installs recording hooks and a logger with a view, and puts the application back after.
class betaStuffTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // hooks() returns a reference to one static object that outlives the test, so the hooks in
    // force are copied before they are replaced.
    saved = betaStuff::hooks();
    betaStuff::hooks() = {[this](const QString& m) { shown << m; }, [this] { ++quits; }};
    log.myEditField = &view;
    theApp().theLog = &log;
  }
  // The recording hooks capture this fixture and theLog points at its member, so both must be
  // undone before the fixture is destroyed.
  void TearDown() override {
    betaStuff::hooks() = saved;
    theApp().theLog = nullptr;
    theApp().quitting = false;
  }
  // The logged lines without their date and time.
  QStringList loggedLines() const {
    QStringList lines;
    // Entries are separated by a carriage return. Within one, the first two tab-separated fields
    // are dropped: "date\ttime\tbetaException\ttext" becomes "betaException\ttext".
    for (const QString& line : view.content.split('\r', Qt::SkipEmptyParts)) {
      lines << line.section('\t', 2);
    }
    return lines;
  }

  betaStuff::betaHooks saved;
  QStringList shown;
  int quits = 0;
  // Declared before `log`, which holds a pointer to it: members are destroyed in reverse order, so
  // the view outlives the logger.
  recordingView view;
  logger log;
};

TEST_F(betaStuffTest, namesTheKindLogsShowsAndQuits) {
  struct row {
    std::function<void()> raise;
    QString kind;
  };
  // The last row throws a standard exception that is none of the kinds kindOf tests for, which
  // gives the fallback name.
  const row rows[] = {
      {[] { throw TypeMismatchException("x"); }, QStringLiteral("TypeMismatchException")},
      {[] { throw NilObjectException("x"); }, QStringLiteral("NilObjectException")},
      {[] { throw IllegalCastException("x"); }, QStringLiteral("IllegalCastException")},
      {[] { throw RegExException("x"); }, QStringLiteral("RegExException")},
      {[] { throw OutOfBoundsException("x"); }, QStringLiteral("OutOfBoundsException")},
      {[] { throw customOutOfBounds(); }, QStringLiteral("OutOfBoundsException")},
      {[] { throw KeyNotFoundException("x"); }, QStringLiteral("KeyNotFoundException")},
      {[] { throw StackOverflowException("x"); }, QStringLiteral("StackOverflowException")},
      {[] { throw std::out_of_range("x"); }, QStringLiteral("unknownExceptionType")},
  };
  QStringList expected;
  for (const row& r : rows) {
    try {
      // Thrown and caught by reference, so that the dynamic type survives: a copy made as
      // std::exception would lose it, and kindOf would find no kind.
      r.raise();
    } catch (const std::exception& e) {
      betaStuff::betaException(e, QStringLiteral("app:open"));
    }
    expected << r.kind + QStringLiteral(" in app:open:  x");
  }
  EXPECT_EQ(shown, expected);
  // Every row asks for one quit and also shows its box, because betaException clears its
  // `reporting` flag on return. Were it left set, the rows after the first would only quit.
  EXPECT_EQ(quits, int(std::size(rows)));
  QStringList logged;
  for (const QString& m : expected) logged << QStringLiteral("betaException\t") + m;
  EXPECT_EQ(loggedLines(), logged);
}

TEST_F(betaStuffTest, theExceptionsOwnTextIsKeptOnOneEscapedLine) {
  // The line break has to come out as the visible characters \r\n. A raw carriage return would
  // also split the entry in two in loggedLines, while the quotes stay as they are.
  betaStuff::betaException(std::runtime_error("no folder\r\nfor \"Ann\""), QStringLiteral("place"));
  const QString message =
      QStringLiteral("unknownExceptionType in place:  no folder\\r\\nfor \"Ann\"");
  EXPECT_EQ(shown, QStringList{message});
  EXPECT_EQ(loggedLines(), QStringList{QStringLiteral("betaException\t") + message});
}

TEST_F(betaStuffTest, endExceptionsPassUnreported) {
  // Both return before any step of the report, so even the quit hook is not called.
  betaStuff::betaException(EndException(), QStringLiteral("app.open"));
  betaStuff::betaException(ThreadEndException(), QStringLiteral("app.open"));
  EXPECT_TRUE(shown.isEmpty());
  EXPECT_EQ(quits, 0);
  EXPECT_TRUE(view.content.isEmpty());
}

TEST_F(betaStuffTest, quittingLogOffAndNoLoggerEachDropOneStepOnly) {
  const QString message = QStringLiteral("NilObjectException in addItem:  x");

  theApp().quitting = true;  // logged, no box, quit asked again
  betaStuff::betaException(NilObjectException("x"), QStringLiteral("addItem"));
  EXPECT_EQ(loggedLines(), QStringList{QStringLiteral("betaException\t") + message});
  EXPECT_TRUE(shown.isEmpty());
  EXPECT_EQ(quits, 1);

  theApp().quitting = false;
  view.content.clear();
  // The report is logged at level 1, which level 0 leaves out; the box and the quit do not depend
  // on that.
  log.logLevel = 0;  // box and quit, no line
  betaStuff::betaException(NilObjectException("x"), QStringLiteral("addItem"));
  EXPECT_TRUE(view.content.isEmpty());
  EXPECT_EQ(shown, QStringList{message});
  EXPECT_EQ(quits, 2);

  theApp().theLog = nullptr;  // box and quit
  betaStuff::betaException(NilObjectException("x"), QStringLiteral("addItem"));
  EXPECT_EQ(shown, QStringList({message, message}));
  EXPECT_EQ(quits, 3);
}

TEST_F(betaStuffTest, failingBoxStillEndsTheProgramAndReportsOnce) {
  int boxes = 0;
  // The throw leaves the hook inside betaException, whose catch-all swallows it without starting a
  // second report. Hence one box, and the quit still follows.
  betaStuff::hooks().showMessage = [&](const QString&) {
    ++boxes;
    throw KeyNotFoundException("box");
  };
  betaStuff::betaException(NilObjectException("x"), QStringLiteral("place"));
  EXPECT_EQ(boxes, 1);
  EXPECT_EQ(quits, 1);
}

// Two entry points that fail, as a socket or timer handler would; each notes its line.
struct failingEntry {
  static inline int progressLine = 0;
  static inline int resetLine = 0;
  static double progressValue() {
    // The place is taken where guarded is called, by its default argument, so this assignment must
    // stay directly above the call for the + 1 to hold.
    progressLine = __LINE__ + 1;
    return betaStuff::guarded(betaStuff::failWith(-1.0),
                              []() -> double { throw KeyNotFoundException("k"); });
  }
  void resetProgress() {
    resetLine = __LINE__ + 1;
    // An int is no std::exception, so runReporting takes its catch-all branch and reports the
    // fixed text in place of what().
    betaStuff::guarded([] { throw 7; });
  }
};

TEST_F(betaStuffTest, guardedReportsTheCallingFunctionAndGivesTheFailureItWasGiven) {
  // A body that succeeds gives its own result, 42, and the failure value 0 goes unused.
  EXPECT_EQ(betaStuff::guarded(betaStuff::failWith(0), [] { return 41 + 1; }), 42);
  EXPECT_TRUE(shown.isEmpty());
  EXPECT_EQ(failingEntry::progressValue(), -1.0);
  failingEntry().resetProgress();
  EXPECT_EQ(shown, QStringList({QStringLiteral("KeyNotFoundException in "
                                               "failingEntry::progressValue "
                                               "(core/betaStuffTest.cpp:%1):  k")
                                    .arg(failingEntry::progressLine),
                                QStringLiteral("unknownExceptionType in "
                                               "failingEntry::resetProgress "
                                               "(core/betaStuffTest.cpp:%1):  an exception of "
                                               "an unknown type")
                                    .arg(failingEntry::resetLine)}));
  EXPECT_EQ(quits, 2);
}

TEST_F(betaStuffTest, guardedWithADetailReportsItAfterThePlace) {
  const int line = __LINE__ + 1;
  betaStuff::guarded([] { throw NilObjectException("x"); }, QStringLiteral("10.0.0.2:3484"));
  // The same with a value, whose failure comes before the detail.
  EXPECT_FALSE(betaStuff::guarded(
      betaStuff::failWith(false), []() -> bool { throw NilObjectException("y"); },
      QStringLiteral("10.0.0.3:3484")));
  ASSERT_EQ(shown.size(), 2);
  EXPECT_TRUE(
      shown[0].endsWith(QStringLiteral(" (core/betaStuffTest.cpp:%1) 10.0.0.2:3484:  x").arg(line)))
      << shown[0].toStdString();
  EXPECT_TRUE(shown[1].endsWith(QStringLiteral(" 10.0.0.3:3484:  y"))) << shown[1].toStdString();
}

TEST_F(betaStuffTest, guardedSlotReportsTheLineThatMadeItAndTakesTheArgumentsItNeeds) {
  QObject sender;
  QStringList names;
  int plainCalls = 0;
  // Two lines down is the guardedSlot call, not the connect: the place is recorded where the
  // handler is made, not where the signal is emitted.
  const int line = __LINE__ + 2;
  QObject::connect(&sender, &QObject::objectNameChanged, &sender,
                   betaStuff::guardedSlot([&](const QString& name) {
                     names << name;
                     if (name == QStringLiteral("bad")) throw KeyNotFoundException("k");
                   }));
  // This body takes no argument although the signal carries one. The requires clause makes the
  // wrapper callable only with what its body accepts, so Qt connects it with the argument dropped.
  QObject::connect(&sender, &QObject::objectNameChanged, &sender,
                   betaStuff::guardedSlot([&] { ++plainCalls; }));
  sender.setObjectName(QStringLiteral("good"));
  EXPECT_TRUE(shown.isEmpty());
  // The name must differ from the previous one, since Qt emits objectNameChanged only on a change.
  sender.setObjectName(QStringLiteral("bad"));
  EXPECT_EQ(names, QStringList({QStringLiteral("good"), QStringLiteral("bad")}));
  EXPECT_EQ(plainCalls, 2);  // the failing handler does not stop the signal's other handlers
  ASSERT_EQ(shown.size(), 1);
  // The test macro generates the class name, so only its beginning and the end of the message are
  // compared.
  EXPECT_TRUE(shown[0].startsWith(QStringLiteral("KeyNotFoundException in betaStuffTest_")))
      << shown[0].toStdString();
  EXPECT_TRUE(
      shown[0].endsWith(QStringLiteral("::TestBody (core/betaStuffTest.cpp:%1):  k").arg(line)))
      << shown[0].toStdString();

  // A handler whose caller takes its answer gives the failure it was made with when it fails.
  std::function<int(int)> answer =
      betaStuff::guardedSlot(betaStuff::failWith(-100), [](int x) -> int {
        if (x < 0) throw 7;
        return x;
      });
  EXPECT_EQ(answer(3), 3);
  EXPECT_EQ(answer(-1), -100);
  // One quit for the name "bad" and one for answer(-1); the calls that succeeded add none.
  EXPECT_EQ(quits, 2);
}

struct placeProbe {
  static inline int line = 0;
  // The return type contains a space of its own. placeOf searches backwards from the parenthesis
  // and cuts at the space just before the qualified name, so nothing of the type is left.
  static std::map<int, int> templated(betaStuff::sourcePlace* where) {
    line = __LINE__ + 1;
    *where = betaStuff::sourcePlace::current();
    return {};
  }
};

TEST(betaStuffPlace, namesTheFunctionWithoutTypesAndTheFileUnderSrc) {
  betaStuff::sourcePlace where;
  placeProbe::templated(&where);
  EXPECT_EQ(
      betaStuff::placeOf(where),
      QStringLiteral("placeProbe::templated (core/betaStuffTest.cpp:%1)").arg(placeProbe::line));
  // Inside a lambda the place is the function around it.
  const QString inLambda = betaStuff::placeOf([] { return betaStuff::sourcePlace::current(); }());
  EXPECT_TRUE(inLambda.startsWith(QStringLiteral("betaStuffPlace_namesTheFunction")))
      << inLambda.toStdString();
}

TEST(betaStuffDefaults, quitEndsTheEventLoopWithAFailureCode) {
  QCoreApplication& app = testApplication();
  // The application object must exist by now, or the default hook would call std::exit and end the
  // test process. The exit is queued, so it waits for exec() to run it and give 1.
  betaStuff::defaultHooks().quit();  // asked before the loop runs, as at start-up
  EXPECT_EQ(app.exec(), 1);
}

}  // namespace
}  // namespace quillet
