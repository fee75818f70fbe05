#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QString>
#include <csignal>
#include <ctime>

#include "core/boundedPattern.h"
#include "core/testApplication.h"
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
// runs in a child process, where a timer of its own processor time holds it off the processor
// (sleeping) for longer than the budget the first time it fires in a search: the child searches
// again until one was held off, and says what that one found.
volatile sig_atomic_t searching = 0;
volatile sig_atomic_t heldOff = 0;

void holdOff(int) {
  if (!searching || heldOff) return;
  heldOff = 1;
  timespec hold{0, (boundedPattern::kTimeBudgetMs + 50) * 1'000'000L};
  while (nanosleep(&hold, &hold) != 0) {
  }
}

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
    struct sigaction action {};
    action.sa_handler = holdOff;
    sigaction(SIGVTALRM, &action, nullptr);
    // Fires after each millisecond of the child's own work, as the kernel counts it.
    const itimerval every{{0, 1000}, {0, 1000}};
    setitimer(ITIMER_VIRTUAL, &every, nullptr);
    char outcome[2] = {'u', 0};  // "u": no search was held off
    for (int tries = 0; tries < 100; ++tries) {
      searching = 1;
      const bool found = bool(link.find(text));
      searching = 0;
      if (heldOff) {
        outcome[0] = found ? 'y' : 'n';
        outcome[1] = char(tries);
        break;
      }
    }
    (void)!write(pipeEnds[1], outcome, sizeof outcome);
    _exit(0);
  }
  close(pipeEnds[1]);
  char outcome[2] = {0, 0};
  pollfd ended{pipeEnds[0], POLLIN, 0};
  if (poll(&ended, 1, kOutcomeWaitMs) == 1) {
    EXPECT_EQ(read(pipeEnds[0], outcome, sizeof outcome), 2);
  } else {
    ADD_FAILURE() << "the child never said";
    kill(child, SIGKILL);
  }
  close(pipeEnds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_NE(outcome[0], 'u') << "no search was held off the processor";
  EXPECT_EQ(outcome[0], 'y') << "held off in search " << int(outcome[1]) + 1;
}

}  // namespace
}  // namespace quillet
