#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QString>
#include <chrono>
#include <thread>

#include "core/boundedPattern.h"
#include "core/threadWork.h"

namespace quillet {
namespace {

TEST(boundedPattern, findsFromAnOffsetAsIfTheTextStartedThere) {
  boundedPattern word(R"(\bab)");
  auto m = word.find("xab ab", 1);  // "\b" holds at the offset, as at a text's start
  ASSERT_TRUE(m);
  EXPECT_EQ(m->start, 0);
  EXPECT_EQ(m->length, 2);
  EXPECT_FALSE(word.find("xab", 4));
  EXPECT_FALSE(boundedPattern("AB").find("ab"));
  EXPECT_TRUE(boundedPattern("AB", true).find("ab"));
}

TEST(boundedPattern, invalidPatternsNeverMatch) {
  for (const char* bad : {"a)(b", "(", "a\\", "[z-a]"}) {
    boundedPattern p(bad);
    EXPECT_FALSE(p.isValid()) << bad;
    EXPECT_FALSE(p.find("a)(b")) << bad;
  }
}

TEST(boundedPattern, runawaySearchesStopAndFindNothing) {
  // Catastrophic backtracking at one start position: PCRE2's own limits.
  EXPECT_FALSE(boundedPattern("(a+)+$").find(QString(40, u'a') + u'!'));
  // Quadratic over start positions: each "a-" starts a scan to the far "@".
  QString text;
  while (text.size() < 400'000) text += "a-";
  text += "@b.1";
  boundedPattern mail(R"(\b[A-Za-z0-9][\w-]*@[A-Za-z0-9]+[\.\w-]*\.[A-Za-z]{2,})");
  // Counted in the work done, which on a busy machine is a fraction of the time elapsed.
  const qint64 before = threadWork::milliseconds();
  EXPECT_FALSE(mail.find(text));
  EXPECT_LT(threadWork::milliseconds() - before, boundedPattern::kTimeBudgetMs * 8);
  // Lone surrogates from outside do not upset the search.
  EXPECT_TRUE(boundedPattern("b").find(QString(QChar(0xD800)) + u'b'));
}

// A search on a busy machine waits for the processor as well as working: held off it for longer
// than the budget, it still finds what it finds at rest. The search (some milliseconds of work)
// runs in a child process, stopped for longer than the budget again and again while it runs.
TEST(boundedPattern, aSearchHeldOffTheProcessorStillFindsItsMatch) {
  // Every "w" is a start position the search tries.
  const QString text = QString(200'000, u'w') + QStringLiteral(" www.ab.cd");
  const boundedPattern link(R"(\b(www\.\S+[a-z]))", true, true);
  ASSERT_TRUE(link.find(text));
  int pipeEnds[2];
  ASSERT_EQ(pipe(pipeEnds), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(pipeEnds[0]);
    char outcome = 's';
    (void)!write(pipeEnds[1], &outcome, 1);
    outcome = link.find(text) ? 'y' : 'n';
    (void)!write(pipeEnds[1], &outcome, 1);
    _exit(0);
  }
  close(pipeEnds[1]);
  char outcome = 0;
  ASSERT_EQ(read(pipeEnds[0], &outcome, 1), 1);
  // A few milliseconds to run, then held off, until the outcome came (or for long enough).
  int stops = 0;
  for (pollfd ended{pipeEnds[0], POLLIN, 0}; stops < 40 && poll(&ended, 1, 5) == 0; ++stops) {
    kill(child, SIGSTOP);
    std::this_thread::sleep_for(std::chrono::milliseconds(boundedPattern::kTimeBudgetMs + 50));
    kill(child, SIGCONT);
  }
  EXPECT_EQ(read(pipeEnds[0], &outcome, 1), 1);
  close(pipeEnds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_EQ(outcome, 'y') << "after " << stops << " stops";
}

}  // namespace
}  // namespace quillet
