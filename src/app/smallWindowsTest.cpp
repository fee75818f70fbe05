// The notice of unplayable sound files, the internal-error box, the hidden printing window and
// the attention request.
#include <gtest/gtest.h>

#include <QCloseEvent>
#include <QTest>

#include "app/Window1.h"
#include "app/WindowQuickTimeFails.h"
#include "app/WindowXJInternalError.h"
#include "app/notification.h"
#include "core/ui/uiTestApp.h"

namespace quillet {
namespace {

class smallWindowsTest : public ::testing::Test {
 protected:
  // The tests create widgets, which need an application object, so it is set up before the test
  // body runs.
  smallWindowsTest() { uiTestApp(); }
};

TEST_F(smallWindowsTest, quickTimeNoticeNamesTheProgramAndItsLinkOpensThePage) {
  std::vector<QUrl> opened;
  auto previous = WindowQuickTimeFails::openUrl();
  // openUrl() gives access to the opener itself, so this swaps it for one that only records the
  // address. It is put back at the end because it outlives the test.
  WindowQuickTimeFails::openUrl() = [&](const QUrl& url) { opened.push_back(url); };
  {
    WindowQuickTimeFails notice;
    notice.show();
    EXPECT_EQ(notice.explanation_lbl->text(),
              "In order to use Apple system sounds within Quillet, please upgrade to QuickTime "
              "Player version 7.0.3 or better.");
    EXPECT_EQ(notice.quickTime_lbl->cursor().shape(), Qt::PointingHandCursor);
    // The hand cursor belongs to the link label alone; the rest of the notice keeps the arrow.
    EXPECT_EQ(notice.cursor().shape(), Qt::ArrowCursor);
    EXPECT_TRUE(notice.quickTime_lbl->font().underline());
    QTest::mouseClick(notice.quickTime_lbl, Qt::LeftButton);
    EXPECT_EQ(opened, std::vector<QUrl>{WindowQuickTimeFails::downloadPage()});
    // Following the link must not close the notice.
    EXPECT_TRUE(notice.isVisible());
  }
  WindowQuickTimeFails::openUrl() = previous;
}

TEST_F(smallWindowsTest, internalErrorShowsTheReportAndOffersOnlyQuit) {
  const QString report = "NilObjectException in app:UnhandledException:  no window";
  for (Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
    QString shown, heading;
    QStringList buttons;
    // Set up before show, which blocks until the box is closed: the callback has to read the box
    // and press the key during that wait.
    whenModalShows([&](QWidget* modal) {
      auto* box = dynamic_cast<WindowXJInternalError*>(modal);
      ASSERT_TRUE(box);
      shown = box->error_txt->text();
      heading = box->StaticText1->text();
      for (auto* button : box->findChildren<QPushButton*>()) buttons << button->text();
      QTest::keyClick(box, key);
    });
    // Returns only once the box is closed.
    WindowXJInternalError::show(report);
    EXPECT_EQ(shown, "Internal Error: " + report);
    EXPECT_EQ(heading, "An internal error has occurred.");
    // A single button in the list means there is no way to carry on; Return and Escape are each
    // tried against it.
    EXPECT_EQ(buttons, QStringList{"Quit"}) << key;
  }
}

TEST_F(smallWindowsTest, printingWindowStaysHiddenAndNeverRefusesToClose) {
  Window1 window;
  EXPECT_FALSE(window.isVisible());
  EXPECT_EQ(window.windowTitle(), " ");
  EXPECT_FALSE(window.Event_CancelClose(true));
  QCloseEvent close;
  // Delivered directly because the window is never shown. A close event starts out accepted, so
  // the check below fails only if the window's handler ignores it.
  QApplication::sendEvent(&window, &close);
  EXPECT_TRUE(close.isAccepted());
  window.scrap->setHtml("<b>bold</b> text");
  EXPECT_EQ(window.scrap->toPlainText(), "bold text");
}

TEST_F(smallWindowsTest, attentionRequestMarksOnceAndWithdrawsOnce) {
  QStringList tray;
  notification::trayAttention() = [&](bool on) { tray << (on ? "on" : "off"); };
  QWidget window;
  window.show();
  {
    notification request;
    EXPECT_TRUE(request.installed());
    request.stop();
    EXPECT_FALSE(request.installed());
  }  // already stopped: destroying it withdraws nothing more
  EXPECT_EQ(tray, (QStringList{"on", "off"}));

  // With the tray hook cleared and the window hidden, a new request finds nothing to mark and does
  // not count as installed.
  notification::trayAttention() = nullptr;
  window.hide();
  notification nothingToMark;
  EXPECT_FALSE(nothingToMark.installed());
}

}  // namespace
}  // namespace quillet
