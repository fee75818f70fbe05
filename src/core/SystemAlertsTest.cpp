/*
 * Checks which request each alert form hands to the presenter and how the chosen button becomes an
 * answer. The fixture swaps in a presenter that records requests and returns a preset button; the
 * headless test runs without the fixture and removes the presenter itself. Both put the former
 * presenter back, since it is shared by the whole process.
 */
#include <gtest/gtest.h>

#include <vector>

#include "core/SystemAlerts.h"

namespace quillet::SystemAlerts {
namespace {

// Records every request and answers with a fixed button.
class SystemAlertsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The lambda holds this, so it must be uninstalled before the fixture is destroyed; TearDown
    // does that.
    previous_ = setAlertPresenter([this](const alertRequest& request) {
      shown.push_back(request);
      return answer;
    });
  }
  void TearDown() override { setAlertPresenter(previous_); }

  std::vector<alertRequest> shown;
  int answer = 1;

 private:
  alertPresenter previous_;
};

TEST_F(SystemAlertsTest, shortFormsShowOneDefaultButtonAndNoExplanation) {
  SystemAlert(QStringLiteral("Invalid name."));
  SystemAlert(cautionAlert, QStringLiteral("Your firewall is disabling Quillet!"));
  SystemAlert(noteAlert, QStringLiteral("That name is already in use."),
              QStringLiteral("Please choose a different name."));
  // An ASSERT, because the lines below index into shown and must not run on a shorter list.
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_EQ(shown[0].type, noteAlert);
  EXPECT_EQ(shown[0].message, QStringLiteral("Invalid name."));
  EXPECT_TRUE(shown[0].explanation.isEmpty());
  EXPECT_EQ(shown[1].type, cautionAlert);
  EXPECT_TRUE(shown[1].explanation.isEmpty());
  EXPECT_EQ(shown[2].explanation, QStringLiteral("Please choose a different name."));
  for (const alertRequest& request : shown) EXPECT_TRUE(request.buttons.isEmpty());
}

TEST_F(SystemAlertsTest, questionOffersCaptionsAndIsTrueOnlyForTheDefaultButton) {
  struct Case {
    bool okCancel;
    int chosen;
    QStringList buttons;
    bool result;
  };
  const QStringList okCancel{"OK", "Cancel"}, yesNo{"Yes", "No"};
  // The last case, button 0, stands for an alert closed without a choice; it counts as "No".
  for (const Case& c :
       {Case{true, 1, okCancel, true}, Case{true, 2, okCancel, false}, Case{false, 1, yesNo, true},
        Case{false, 2, yesNo, false}, Case{false, 0, yesNo, false}}) {
    // All cases share one fixture, so the list is emptied for shown[0] to be the request of this
    // case.
    shown.clear();
    answer = c.chosen;
    EXPECT_EQ(
        SystemAlert(noteAlert, QStringLiteral("You have attachments."),
                    QStringLiteral("Quitting now will delete these attachments."), c.okCancel),
        c.result);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].buttons, c.buttons);
  }
}

TEST(SystemAlertsHeadless, withoutPresenterTheQuestionGetsTheSafeAnswer) {
  const alertPresenter previous = setAlertPresenter({});
  SystemAlert(QStringLiteral("nothing shows this"));
  // Nothing can show the question, so present returns 0 and questionAnswer makes that false.
  EXPECT_FALSE(SystemAlert(noteAlert,
                           QStringLiteral("Would you like to import your Quillet 4 settings and "
                                          "preferences?"),
                           QString(), false));
  setAlertPresenter(previous);
}

}  // namespace
}  // namespace quillet::SystemAlerts
