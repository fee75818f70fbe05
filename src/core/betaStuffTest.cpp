#include <gtest/gtest.h>

#include <QDateTime>

#include "core/appContext.h"
#include "core/betaStuff.h"
#include "core/exceptions.h"
#include "core/logger.h"
#include "core/testApplication.h"

namespace quillet {
namespace {

class recordingView : public logView {
 public:
  QString content;
  QString text() const override { return content; }
  void setText(const QString& t) override { content = t; }
};

struct customOutOfBounds : OutOfBoundsException {
  customOutOfBounds() : OutOfBoundsException("custom") {}
};

// Installs recording hooks and a logger with a view, and puts the application back after.
class betaStuffTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved = betaStuff::hooks();
    betaStuff::hooks() = {[this](const QString& m) { shown << m; }, [this] { ++quits; }};
    log.myEditField = &view;
    theApp().theLog = &log;
  }
  void TearDown() override {
    betaStuff::hooks() = saved;
    theApp().theLog = nullptr;
    theApp().quitting = false;
  }
  // The logged lines without their date and time.
  QStringList loggedLines() const {
    QStringList lines;
    for (const QString& line : view.content.split('\r', Qt::SkipEmptyParts)) {
      lines << line.section('\t', 2);
    }
    return lines;
  }

  betaStuff::betaHooks saved;
  QStringList shown;
  int quits = 0;
  recordingView view;
  logger log;
};

TEST_F(betaStuffTest, namesTheKindLogsShowsAndQuits) {
  struct row {
    std::function<void()> raise;
    QString kind;
  };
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
      r.raise();
    } catch (const std::exception& e) {
      betaStuff::betaException(e, QStringLiteral("app:open"));
    }
    expected << r.kind + QStringLiteral(" in app:open:  ");
  }
  EXPECT_EQ(shown, expected);
  EXPECT_EQ(quits, int(std::size(rows)));
  QStringList logged;
  for (const QString& m : expected) logged << QStringLiteral("betaException\t") + m;
  EXPECT_EQ(loggedLines(), logged);
}

TEST_F(betaStuffTest, endExceptionsPassUnreported) {
  betaStuff::betaException(EndException(), QStringLiteral("app.open"));
  betaStuff::betaException(ThreadEndException(), QStringLiteral("app.open"));
  EXPECT_TRUE(shown.isEmpty());
  EXPECT_EQ(quits, 0);
  EXPECT_TRUE(view.content.isEmpty());
}

TEST_F(betaStuffTest, quittingLogOffAndNoLoggerEachDropOneStepOnly) {
  const QString message = QStringLiteral("NilObjectException in addItem:  ");

  theApp().quitting = true;  // logged, no box, quit asked again
  betaStuff::betaException(NilObjectException("x"), QStringLiteral("addItem"));
  EXPECT_EQ(loggedLines(), QStringList{QStringLiteral("betaException\t") + message});
  EXPECT_TRUE(shown.isEmpty());
  EXPECT_EQ(quits, 1);

  theApp().quitting = false;
  view.content.clear();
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
  betaStuff::hooks().showMessage = [&](const QString&) {
    ++boxes;
    throw KeyNotFoundException("box");
  };
  betaStuff::betaException(NilObjectException("x"), QStringLiteral("place"));
  EXPECT_EQ(boxes, 1);
  EXPECT_EQ(quits, 1);
}

TEST_F(betaStuffTest, guardedReportsWithItsPlaceAndReturnsADefault) {
  EXPECT_EQ(betaStuff::guarded(QStringLiteral("sum"), [] { return 41 + 1; }), 42);
  EXPECT_TRUE(shown.isEmpty());
  const double value = betaStuff::guarded(QStringLiteral("ProgressClientGetValue"),
                                          []() -> double { throw KeyNotFoundException("k"); });
  EXPECT_EQ(value, 0.0);
  betaStuff::guarded(QStringLiteral("resetProgress"), [] { throw 7; });
  EXPECT_EQ(shown, QStringList({QStringLiteral("KeyNotFoundException in ProgressClientGetValue:  "),
                                QStringLiteral("unknownExceptionType in resetProgress:  ")}));
}

TEST(betaStuffDefaults, quitEndsTheEventLoopWithAFailureCode) {
  QCoreApplication& app = testApplication();
  betaStuff::defaultHooks().quit();  // asked before the loop runs, as at start-up
  EXPECT_EQ(app.exec(), 1);
}

}  // namespace
}  // namespace quillet
