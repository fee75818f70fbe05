/*
 * Checks the autostart entry by writing real files under a temporary configuration folder, and the
 * Exec escaping through a table of paths. The fixture points XDG_CONFIG_HOME at that folder, so
 * the tests leave the user's own autostart entries alone.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "core/startupItemsUtils.h"

namespace quillet::startupItemsUtils {
namespace {

// Every test gets its own configuration folder.
class startupItemsUtilsTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(home.isValid());
    // qgetenv gives an empty array both for an unset variable and for an empty one, so hadSaved
    // keeps the difference and TearDown can restore the exact state.
    saved = qgetenv("XDG_CONFIG_HOME");
    hadSaved = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", home.path().toUtf8());
  }
  void TearDown() override {
    if (hadSaved)
      qputenv("XDG_CONFIG_HOME", saved);
    else
      qunsetenv("XDG_CONFIG_HOME");
  }
  // A missing entry reads as an empty string, so the text checks on it fail without a separate
  // open check.
  QString entryText() {
    QFile f(autostartFilePath());
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
  }

  QTemporaryDir home;
  QByteArray saved;
  bool hadSaved = false;
};

TEST_F(startupItemsUtilsTest, LaunchWritesTheEntryAndTurningItOffRemovesIt) {
  const QString entry = home.path() + "/autostart/quillet5.desktop";
  EXPECT_EQ(autostartFilePath(), entry);

  // The whole text is compared, so a change to the order or wording of the lines in writeEntry has
  // to be made here too.
  startupItemsUtilsSetStartupState("/opt/quillet/quillet", startupItemsState(true, true));
  EXPECT_EQ(entryText(),
            "[Desktop Entry]\nType=Application\nName=Quillet 5\n"
            "Exec=\"/opt/quillet/quillet\" --autostart\nTerminal=false\n");
  EXPECT_FALSE(entryText().contains("Hidden"));  // the program hides itself, never the desktop

  startupItemsUtilsSetStartupState("/opt/quillet/quillet", startupItemsState(false, true));
  EXPECT_FALSE(QFile::exists(entry));
  // Off again with nothing there is quiet; on again writes it anew for the program given.
  startupItemsUtilsSetStartupState("/opt/quillet/quillet", startupItemsState(false, false));
  startupItemsUtilsSetStartupState("/usr/bin/quillet", startupItemsState(true, false));
  EXPECT_TRUE(entryText().contains("Exec=\"/usr/bin/quillet\" --autostart\n"));
  // Counting hidden files as well shows that the atomic write left no temporary file beside the
  // entry.
  EXPECT_EQ(QDir(home.path() + "/autostart").entryList(QDir::Files | QDir::Hidden).size(), 1);
}

TEST_F(startupItemsUtilsTest, TurningOffRemovesAnEntryNamingAMovedProgram) {
  startupItemsUtilsSetStartupState("/old/place/quillet", startupItemsState(true, false));
  // The path differs from the one written, yet the entry goes, because removal looks only at the
  // fixed file name and never reads the Exec line.
  startupItemsUtilsSetStartupState("/new/place/quillet", startupItemsState(false, false));
  EXPECT_FALSE(QFile::exists(autostartFilePath()));
}

TEST_F(startupItemsUtilsTest, AFailureLeavesEverythingAsItWas) {
  // A file where the autostart folder belongs: nothing can be written, nothing breaks.
  QFile blocker(home.path() + "/autostart");
  // An ordinary file named autostart makes mkpath fail, so writeEntry stops before it opens
  // anything.
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  startupItemsUtilsSetStartupState("/opt/quillet/quillet", startupItemsState(true, false));
  EXPECT_FALSE(QFile::exists(autostartFilePath()));

  // A path that no Exec line can carry writes nothing and keeps an earlier entry.
  QFile::remove(blocker.fileName());
  // With the blocker gone the folder can be made, and this call leaves a good entry for the next
  // steps to try to disturb.
  startupItemsUtilsSetStartupState("/opt/quillet", startupItemsState(true, false));
  // The line break makes execLine give up, and writeEntry returns before it opens the file, so the
  // entry written just before survives.
  startupItemsUtilsSetStartupState("/opt/bad\nname", startupItemsState(true, false));
  EXPECT_TRUE(entryText().contains("Exec=\"/opt/quillet\" --autostart\n"));
  startupItemsUtilsSetStartupState("", startupItemsState(true, false));
  EXPECT_TRUE(entryText().contains("Exec=\"/opt/quillet\" --autostart\n"));
}

TEST(startupItemsUtils, ExecLineQuotesAndEscapesThePath) {
  // Both columns are UTF-8. The exec column is the text exactly as it stands in the file, with
  // both levels of escaping still on: a quote in the path appears as \\" and a backslash as four.
  // Characters such as ; & | pass unchanged, since execLine singles out only quotes, backquotes,
  // dollar signs, backslashes, percent signs and control characters.
  struct Case {
    const char* program;
    const char* exec;
  } const cases[] = {
      {"/usr/bin/quillet", R"("/usr/bin/quillet" --autostart)"},
      {"/home/a b/Quillet 5/quillet", R"("/home/a b/Quillet 5/quillet" --autostart)"},
      // Inside the quotes " ` $ \ take a backslash, which the file's string rule doubles.
      {R"(/x/say "hi")", R"("/x/say \\"hi\\"" --autostart)"},
      {"/x/$HOME/`id`", R"("/x/\\$HOME/\\`id\\`" --autostart)"},
      {R"(/x\y)", R"("/x\\\\y" --autostart)"},
      {"/x/100%", R"("/x/100%%" --autostart)"},
      {"/x/caf\xc3\xa9;&|", "\"/x/caf\xc3\xa9;&|\" --autostart"},
      {"/x/tab\there", ""},
      {"/x/line\nbreak", ""},
  };
  for (const Case& c : cases) {
    // Names the path in a failure message, since the cases share one assertion.
    SCOPED_TRACE(c.program);
    EXPECT_EQ(execLine(QString::fromUtf8(c.program)), QString::fromUtf8(c.exec));
  }
}

}  // namespace
}  // namespace quillet::startupItemsUtils
