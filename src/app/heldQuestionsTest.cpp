// What the program asks on its own waits while it is locked and shows once it is unlocked, in
// the order it came, each question once.
#include <gtest/gtest.h>

#include <QTest>

#include "app/heldQuestions.h"
#include "core/testApplication.h"
#include "core/ui/uiTestApp.h"

namespace quillet {
namespace {

struct questionsTest : ::testing::Test {
  questionsTest() { uiTestApp(); }
  // A question that notes its name when it shows.
  std::function<void()> question(const QString& name) {
    return [this, name] { shown << name; };
  }
  bool locked = false;
  QStringList shown;
  heldQuestions questions{[this] { return locked; }};
};

TEST_F(questionsTest, unlockedAQuestionShowsAtOnce) {
  questions.ask(question("error"));
  EXPECT_EQ(shown, QStringList({"error"}));
  EXPECT_EQ(questions.waiting(), 0);
}

TEST_F(questionsTest, lockedTheQuestionsWaitThenShowInTheirOrderAfterTheUnlock) {
  locked = true;
  questions.ask(question("store"));
  questions.ask(question("delete"), "firstAutoDelete");
  questions.ask(question("delete again"), "firstAutoDelete");  // waiting already: held once
  questions.ask(question("error"));
  questions.ask(question("error"));  // without a key, each is its own
  QTest::qWait(20);
  EXPECT_TRUE(shown.isEmpty());
  EXPECT_EQ(questions.waiting(), 4);

  locked = false;
  questions.unlocked();
  // Not from inside the unlock: it finishes bringing the windows back first.
  EXPECT_TRUE(shown.isEmpty());
  ASSERT_TRUE(QTest::qWaitFor([&] { return questions.waiting() == 0; }, kOutcomeWaitMs));
  EXPECT_EQ(shown, QStringList({"store", "delete", "error", "error"}));
  // Shown, a key may wait again at the next lock.
  locked = true;
  questions.ask(question("delete"), "firstAutoDelete");
  EXPECT_EQ(questions.waiting(), 1);
}

// A question that comes while the held ones show takes its turn after them, never over them.
TEST_F(questionsTest, aQuestionAskedWhileTheHeldOnesShowWaitsItsTurn) {
  locked = true;
  questions.ask([this] {
    shown << "first";
    questions.ask(question("new"));
    shown << "first answered";
  });
  questions.ask(question("second"));
  locked = false;
  questions.unlocked();
  ASSERT_TRUE(QTest::qWaitFor([&] { return questions.waiting() == 0 && shown.size() == 4; },
                              kOutcomeWaitMs));
  EXPECT_EQ(shown, QStringList({"first", "first answered", "second", "new"}));
}

TEST_F(questionsTest, aLockWhileTheyShowKeepsTheRestForTheNextUnlock) {
  locked = true;
  questions.ask([this] {
    shown << "first";
    locked = true;  // the idle lock fell due while the person read it
  });
  questions.ask(question("second"));
  locked = false;
  questions.unlocked();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !shown.isEmpty(); }, kOutcomeWaitMs));
  QTest::qWait(20);
  EXPECT_EQ(shown, QStringList({"first"}));
  EXPECT_EQ(questions.waiting(), 1);
  locked = false;
  questions.unlocked();
  ASSERT_TRUE(QTest::qWaitFor([&] { return questions.waiting() == 0; }, kOutcomeWaitMs));
  EXPECT_EQ(shown, QStringList({"first", "second"}));
}

}  // namespace
}  // namespace quillet
