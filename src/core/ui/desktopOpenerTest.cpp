/*
 * Runs the desktop opener against small programs in a temporary folder and checks the argument
 * they receive and the alerts that follow. The fixture replaces the alert presenter with one that
 * records messages, so no box opens. A test chooses an opener, calls openURL, and then calls
 * settle, because the outcome arrives through the event loop after openURL has returned.
 */
#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QFile>
#include <QTemporaryDir>

#include "core/SystemAlerts.h"
#include "core/ui/desktopOpener.h"
#include "core/ui/uiTestApp.h"

namespace quillet {
namespace {

// Stands in for xdg-open: a script that keeps its arguments, one a line, and ends with `code`.
class desktopOpenerTest : public ::testing::Test {
 protected:
  desktopOpenerTest() {
    uiTestApp();
    // The presenter captures this fixture, so the destructor must put the previous one back before
    // the fixture goes away.
    previous = SystemAlerts::setAlertPresenter([this](const SystemAlerts::alertRequest& r) {
      alerts << r.message;
      return 1;
    });
  }
  ~desktopOpenerTest() override {
    SystemAlerts::setAlertPresenter(previous);
    desktopOpener::setProgram(QStringLiteral("xdg-open"));
  }

  void useOpenerEnding(int code) {
    const QString path = folder.filePath(QStringLiteral("opener"));
    QFile script(path);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    // The arguments go to a file beside the script, one a line; the shell's %s survives because
    // arg() fills numbered places.
    script.write(QStringLiteral("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > "
                                "'%1'\nexit %2\n")
                     .arg(folder.filePath(QStringLiteral("args")))
                     .arg(code)
                     .toUtf8());
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    desktopOpener::setProgram(path);
  }

  // Lets the opener end and its alert come, for at most five seconds.
  void settle() {
    const QDeadlineTimer deadline(5000);
    while (desktopOpener::running() > 0 && !deadline.hasExpired())
      QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    // A failure queues its alert on a zero timer and then lowers the running count, so the count
    // can reach zero with the alert still pending. These extra turns deliver it.
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  }

  QStringList arguments() {
    QFile file(folder.filePath(QStringLiteral("args")));
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  }

  QTemporaryDir folder;
  QStringList alerts;
  SystemAlerts::alertPresenter previous;
};

TEST_F(desktopOpenerTest, theAddressIsTheOpenersOneArgumentAndSuccessSaysNothing) {
  useOpenerEnding(0);
  // A shell would split this address at the space and semicolon and run the part in $( ). One line
  // in the result shows it arrived whole.
  const QUrl url(QStringLiteral("http://example.com/a b;c$(touch x)&d"));
  EXPECT_TRUE(desktopOpener::openURL(url));
  settle();
  EXPECT_EQ(arguments(), QStringList{QString::fromLatin1(url.toEncoded())});
  EXPECT_TRUE(alerts.isEmpty());
}

// xdg-open ends with 3 when the desktop has no method for the address.
TEST_F(desktopOpenerTest, anOpenerThatFailsBringsAnAlertNamingTheAddress) {
  useOpenerEnding(3);
  EXPECT_TRUE(desktopOpener::openURL(QUrl(QStringLiteral("https://example.com/page"))));
  settle();
  ASSERT_EQ(alerts.size(), 1);
  EXPECT_EQ(alerts[0], QStringLiteral("No program is set to open \"https://example.com/page\"."));

  alerts.clear();
  desktopOpener::setProgram(folder.filePath(QStringLiteral("gone")));  // no opener at all
  QFile gone(folder.filePath(QStringLiteral("gone")));
  ASSERT_TRUE(gone.open(QIODevice::WriteOnly));  // there, but not a program
  gone.close();
  // Empty but marked executable: the lookup finds it and openURL returns true, then the start
  // itself fails and the errorOccurred slot raises the alert.
  gone.setPermissions(QFile::ReadOwner | QFile::ExeOwner);
  EXPECT_TRUE(desktopOpener::openURL(QUrl::fromLocalFile(QStringLiteral("/tmp/manual.pdf"))));
  settle();
  ASSERT_EQ(alerts.size(), 1);
  EXPECT_EQ(alerts[0], QStringLiteral("No program is set to open \"/tmp/manual.pdf\"."));
}

TEST_F(desktopOpenerTest, aLongAddressIsCutInTheAlert) {
  const QUrl url(QStringLiteral("http://example.com/") + QString(1000, QLatin1Char('a')));
  const QString shown = desktopOpener::shownAddress(url);
  // The address has 1019 characters; 300 are kept and the ellipsis adds one.
  EXPECT_EQ(shown.size(), 301);
  EXPECT_TRUE(shown.startsWith(QStringLiteral("http://example.com/aaa")));
}

}  // namespace
}  // namespace quillet
