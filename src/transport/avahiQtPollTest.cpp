/*
 * Calls the poll's function table directly, as Avahi would, with real sockets and timers but no
 * daemon. Each watch or timeout carries a probe as its userdata; the callbacks count and record
 * into it, then stop, free or re-arm their own object as its flags say. The tests run the Qt loop
 * until an expected call comes, or for a fixed while to show that no further call does.
 */
#include <avahi-common/timeval.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QTest>

#include "core/testApplication.h"
#include "transport/avahiQtPoll.h"

namespace quillet {
namespace {

struct socketPair {
  socketPair() { EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fd), 0); }
  ~socketPair() {
    ::close(fd[0]);
    ::close(fd[1]);
  }
  int fd[2];
};

// What a callback saw, and what it should do to its own watch or timeout.
struct probe {
  explicit probe(const AvahiPoll* api) : api(api) {}
  const AvahiPoll* api;
  int calls = 0;
  std::vector<AvahiWatchEvent> events;  // as the callback got them, and get_events agreed
  bool freeInCallback = false;
  bool stopInCallback = false;
  bool rearmInCallback = false;
};

void onWatch(AvahiWatch* w, int fd, AvahiWatchEvent event, void* userdata) {
  auto* p = static_cast<probe*>(userdata);
  ++p->calls;
  EXPECT_EQ(p->api->watch_get_events(w), event);
  p->events.push_back(event);
  if (event == AVAHI_WATCH_IN) {
    char c;
    // Takes a single byte, so a socket with more waiting stays readable and the watch reports
    // again.
    EXPECT_EQ(read(fd, &c, 1), 1);
  }
  if (p->stopInCallback) p->api->watch_update(w, AvahiWatchEvent(0));
  if (p->freeInCallback) p->api->watch_free(w);
}

void onTimeout(AvahiTimeout* t, void* userdata) {
  auto* p = static_cast<probe*>(userdata);
  ++p->calls;
  // The count is raised first, so calls 1 and 2 re-arm and call 3 does not: three calls in all.
  if (p->rearmInCallback && p->calls < 3) {
    struct timeval tv;
    p->api->timeout_update(t, avahi_elapse_time(&tv, 10, 0));
  }
  if (p->freeInCallback) p->api->timeout_free(t);
}

TEST(avahiQtPoll, watchesReportTheEventsAskedFor) {
  testApplication();
  avahiQtPoll poll;
  socketPair pair;
  probe p(poll.api());
  AvahiWatch* w = poll.api()->watch_new(poll.api(), pair.fd[0], AVAHI_WATCH_IN, onWatch, &p);
  QTest::qWait(30);
  EXPECT_EQ(p.calls, 0) << "nothing to read yet";
  ASSERT_EQ(write(pair.fd[1], "ab", 2), 2);
  // Two bytes read one at a time make two calls.
  EXPECT_TRUE(QTest::qWaitFor([&] { return p.calls == 2; }, kOutcomeWaitMs));
  EXPECT_EQ(poll.api()->watch_get_events(w), AvahiWatchEvent(0)) << "only during a callback";

  // A writable socket reports OUT once asked, and stops when no event is wanted any more.
  p.stopInCallback = true;
  poll.api()->watch_update(w, AVAHI_WATCH_OUT);
  EXPECT_TRUE(QTest::qWaitFor([&] { return p.calls == 3; }, kOutcomeWaitMs));
  // A socket with room to write would keep reporting OUT, so a watch that had not stopped would
  // add events here.
  QTest::qWait(30);
  EXPECT_EQ(p.events,
            std::vector<AvahiWatchEvent>({AVAHI_WATCH_IN, AVAHI_WATCH_IN, AVAHI_WATCH_OUT}));
  poll.api()->watch_free(w);
  // Freed objects are left out of the count at once, even before the sweep destroys them.
  EXPECT_EQ(poll.liveObjects(), 0);
}

TEST(avahiQtPoll, aWatchFreedInItsOwnCallbackIsNeverCalledAgain) {
  testApplication();
  avahiQtPoll poll;
  socketPair pair;
  probe p(poll.api());
  p.freeInCallback = true;
  // Two watches on one socket, as the bus library keeps them: both work.
  probe other(poll.api());
  poll.api()->watch_new(poll.api(), pair.fd[0], AVAHI_WATCH_IN, onWatch, &p);
  AvahiWatch* writer =
      poll.api()->watch_new(poll.api(), pair.fd[0], AVAHI_WATCH_OUT, onWatch, &other);
  // Three bytes, of which the callback reads one before freeing its watch: the two left would
  // trigger it again if it were still switched on.
  ASSERT_EQ(write(pair.fd[1], "abc", 3), 3);
  EXPECT_TRUE(QTest::qWaitFor([&] { return p.calls == 1 && other.calls > 0; }, kOutcomeWaitMs));
  QTest::qWait(50);
  EXPECT_EQ(p.calls, 1);
  poll.api()->watch_free(writer);
  EXPECT_EQ(poll.liveObjects(), 0);
}

TEST(avahiQtPoll, timeoutsFireAtTheirTimeAndCanBeMovedOrStopped) {
  testApplication();
  avahiQtPoll poll;
  probe once(poll.api()), stopped(poll.api()), rearmed(poll.api()), freed(poll.api());
  rearmed.rearmInCallback = true;
  freed.freeInCallback = true;
  struct timeval soon, later, past;
  avahi_elapse_time(&soon, 40, 0);
  // Due before the 40 ms one, so if the null update failed to stop it, it would fire well within
  // the waits below.
  avahi_elapse_time(&later, 20, 0);
  gettimeofday(&past, nullptr);
  past.tv_sec -= 5;

  QElapsedTimer elapsed;
  elapsed.start();
  poll.api()->timeout_new(poll.api(), &soon, onTimeout, &once);
  AvahiTimeout* s = poll.api()->timeout_new(poll.api(), &later, onTimeout, &stopped);
  poll.api()->timeout_update(s, nullptr);
  poll.api()->timeout_new(poll.api(), &past, onTimeout, &rearmed);
  // Made without a time, it never fires and adds nothing to the probe it shares with the next
  // timeout, but it still counts as live.
  poll.api()->timeout_new(poll.api(), nullptr, onTimeout, &freed);
  AvahiTimeout* f = poll.api()->timeout_new(poll.api(), &past, onTimeout, &freed);
  (void)f;

  EXPECT_TRUE(QTest::qWaitFor([&] { return once.calls == 1; }, kOutcomeWaitMs));
  // Slightly under 40 ms, because the deadline was computed before the stopwatch started.
  EXPECT_GE(elapsed.elapsed(), 35);
  QTest::qWait(100);
  EXPECT_EQ(once.calls, 1) << "a timeout fires once until updated";
  EXPECT_EQ(stopped.calls, 0);
  EXPECT_EQ(rearmed.calls, 3);
  EXPECT_EQ(freed.calls, 1);
  // Five were made. One that has fired or been stopped stays live until Avahi frees it, so only
  // the self-freed one is gone.
  EXPECT_EQ(poll.liveObjects(), 4) << "all but the one freed in its callback";
}

}  // namespace
}  // namespace quillet
