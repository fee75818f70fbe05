/*
 * Runs the start-up load on real files in temporary folders: each test resets the shared speller
 * state, starts the load, processes events until it reports finished and then checks what was
 * published. The closing reset keeps one test's words out of the next.
 */
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTemporaryDir>

#include "spelling/SpellInitializeThread.h"
#include "spelling/spellingTestSupport.h"

namespace quillet {
namespace {

bool waitFor(const SpellInitializeThread& start) {
  QElapsedTimer spent;
  spent.start();
  // The result arrives as a queued call, so it needs events processed here; the ten-second limit
  // turns a lost result into a failure instead of a hang.
  while (!start.isFinished() && spent.elapsed() < 10'000)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  return start.isFinished();
}

TEST(SpellInitializeThread, publishesTheListOnTheEventLoopWhenComplete) {
  testApplication();
  SpellerStuff::spellerReset();
  QTemporaryDir resources, data;
  ASSERT_TRUE(testFiles::writeFile(resources.filePath("dictionary"), "apple\nzoo\n"));
  ASSERT_TRUE(testFiles::writeFile(data.filePath("user words"), "Quillet\r\n"));
  SpellInitializeThread start;
  std::vector<bool> calls;
  start.whenLoaded = [&calls](bool loaded) {
    EXPECT_EQ(SpellerStuff::gWordListLength(), 2);  // complete before anyone hears of it
    calls.push_back(loaded);
  };
  start.Event_Run(resources.path(), data.path(), color{9, 8, 7});
  EXPECT_FALSE(SpellerStuff::spellerIsLoaded());  // nothing seen before the loop runs
  ASSERT_TRUE(waitFor(start));
  EXPECT_EQ(calls, std::vector<bool>{true});
  // Neither the capital nor the CR LF line end in the file may matter.
  EXPECT_TRUE(SpellerStuff::gWordUser()->contains(u"quillet"));
  EXPECT_EQ(SpellerStuff::gIncorrectColor(), (color{9, 8, 7}));
  EXPECT_EQ(SpellerStuff::userDictionaryFile(), data.filePath("user words"));
  SpellerStuff::spellerReset();
}

TEST(SpellInitializeThread, noDictionaryLoadsNothing) {
  testApplication();
  SpellerStuff::spellerReset();
  QTemporaryDir empty;
  SpellInitializeThread start;
  std::vector<bool> calls;
  start.whenLoaded = [&calls](bool loaded) { calls.push_back(loaded); };
  // With no dictionary file and no data folder, whenLoaded must still run, once, with false.
  start.Event_Run(empty.path(), QString(), {});
  ASSERT_TRUE(waitFor(start));
  EXPECT_EQ(calls, std::vector<bool>{false});
  EXPECT_FALSE(SpellerStuff::spellerIsLoaded());
  SpellerStuff::spellerReset();
}

}  // namespace
}  // namespace quillet
