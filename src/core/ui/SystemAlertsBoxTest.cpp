/*
 * Drives real message boxes through the core SystemAlert call and checks what they show and
 * answer. SystemAlert blocks until its box closes, so each test first hands whenModalShows a
 * callback that inspects the box and then presses a key or button to end it. What the callback saw
 * is kept in locals of the test and compared after the call returns.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include "core/testApplication.h"
#include "core/ui/ProcessDeclares.h"
#include "core/ui/SystemAlertsBox.h"
#include "core/ui/uiTestApp.h"

namespace quillet::SystemAlerts {
namespace {

class SystemAlertsBoxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    uiTestApp();
    useMessageBoxes();
  }
  // The presenter is a program-wide setting, so the message boxes are taken out again before
  // another test runs.
  void TearDown() override { setAlertPresenter({}); }
};

QStringList captions(QMessageBox* box) {
  QStringList texts;
  for (QAbstractButton* b : box->buttons()) texts << b->text();
  // Button order differs between platforms; sorting gives "Cancel", "OK" wherever the buttons
  // stand.
  texts.sort();
  return texts;
}

TEST_F(SystemAlertsBoxTest, questionShowsItsTextsAndButtonsAndReturnTakesTheDefault) {
  QString text, explanation, defaultCaption;
  QStringList buttons;
  QMessageBox::Icon icon{};
  whenModalShows([&](QWidget* modal) {
    auto* box = qobject_cast<QMessageBox*>(modal);
    ASSERT_NE(box, nullptr);
    // Copied while the box is open: it is a local of showMessageBox, gone by the time SystemAlert
    // returns.
    text = box->text();
    explanation = box->informativeText();
    buttons = captions(box);
    icon = box->icon();
    defaultCaption = box->defaultButton()->text();
    QTest::keyClick(box, Qt::Key_Return);
  });
  EXPECT_TRUE(SystemAlert(noteAlert, QStringLiteral("You have attachments."),
                          QStringLiteral("Quitting now will delete these attachments."), true));
  EXPECT_EQ(text, QStringLiteral("You have attachments."));
  EXPECT_EQ(explanation, QStringLiteral("Quitting now will delete these attachments."));
  EXPECT_EQ(buttons, (QStringList{"Cancel", "OK"}));
  EXPECT_EQ(defaultCaption, QStringLiteral("OK"));
  EXPECT_EQ(icon, QMessageBox::Information);
}

TEST_F(SystemAlertsBoxTest, theSecondButtonAndEscapeAnswerNo) {
  // Both ways must reach the same button: a click on "No", and Escape through its reject role.
  for (bool useEscape : {false, true}) {
    QStringList buttons;
    whenModalShows([&](QWidget* modal) {
      auto* box = static_cast<QMessageBox*>(modal);
      buttons = captions(box);
      if (useEscape)
        QTest::keyClick(box, Qt::Key_Escape);
      else
        for (QAbstractButton* b : box->buttons())
          if (b->text() == QStringLiteral("No")) b->click();
    });
    EXPECT_FALSE(SystemAlert(cautionAlert, QStringLiteral("Delete?"), QString(), false));
    EXPECT_EQ(buttons, (QStringList{"No", "Yes"}));
  }
}

TEST_F(SystemAlertsBoxTest, noteHasOneButtonPlainTextAndBringsAHiddenProgramForward) {
  QWidget window;
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, kOutcomeWaitMs));
  // With the program hidden first, the visibility noted in the callback shows that the box brought
  // it forward before opening.
  ProcessDeclares::ProcessShowHideApp(false);
  bool programShown = false;
  QStringList buttons;
  Qt::TextFormat format = Qt::AutoText;
  QMessageBox::Icon icon{};
  whenModalShows([&](QWidget* modal) {
    auto* box = static_cast<QMessageBox*>(modal);
    programShown = ProcessDeclares::isCarbonAppVisible() && window.isVisible();
    buttons = captions(box);
    format = box->textFormat();
    icon = box->icon();
    EXPECT_TRUE(box->informativeText().isEmpty());
    QTest::keyClick(box, Qt::Key_Return);
  });
  // The tags would turn into bold type if the text were read as markup, so the format is checked
  // below.
  SystemAlert(cautionAlert, QStringLiteral("<b>Bob</b> is unknown"));
  EXPECT_TRUE(programShown);
  EXPECT_EQ(buttons, QStringList{"OK"});
  EXPECT_EQ(format, Qt::PlainText);
  EXPECT_EQ(icon, QMessageBox::Warning);
}

}  // namespace
}  // namespace quillet::SystemAlerts
