/*
 * Maps Avahi's C-style polling table onto Qt. The constructor fills the table with static
 * functions, and Avahi gets raw pointers to watches and timeouts that the two vectors own. When a
 * notifier or timer fires, the stored callback runs with its userdata. Freeing marks the object,
 * silences it and starts one shared timer, whose sweep destroys it later.
 */
#include "transport/avahiQtPoll.h"

#include <avahi-common/timeval.h>

#include <QSocketNotifier>
#include <algorithm>

#include "core/betaStuff.h"

// Avahi declares these types and leaves their contents to each poll implementation.
struct AvahiWatch {
  AvahiWatch(quillet::avahiQtPoll* owner, int fd, AvahiWatchCallback callback, void* userdata)
      : owner(owner), fd(fd), callback(callback), userdata(userdata) {}

  // A notifier is made only once its event is wanted: libdbus keeps a reading and a writing
  // watch on one socket, and two notifiers of one type on one socket would clash.
  void want(AvahiWatchEvent events) {
    // Once freed, both conditions are false whatever events are asked for, so a late update cannot
    // switch a notifier back on.
    want(reader, QSocketNotifier::Read, !freed && (events & AVAHI_WATCH_IN), AVAHI_WATCH_IN);
    want(writer, QSocketNotifier::Write, !freed && (events & AVAHI_WATCH_OUT), AVAHI_WATCH_OUT);
  }

  void want(std::unique_ptr<QSocketNotifier>& notifier, QSocketNotifier::Type type, bool on,
            AvahiWatchEvent event) {
    if (notifier) {
      // An unwanted notifier is disabled, not destroyed, since this can run inside its own
      // activated signal.
      notifier->setEnabled(on);
    } else if (on) {
      notifier = std::make_unique<QSocketNotifier>(fd, type);
      QObject::connect(notifier.get(), &QSocketNotifier::activated,
                       quillet::betaStuff::guardedSlot([this, event] { fire(event); }));
    }
  }

  void fire(AvahiWatchEvent event) {
    if (freed) return;
    // Set just for the length of the callback, so that watchGetEvents can report it there; at
    // other times it answers 0.
    happened = event;
    callback(this, fd, event, userdata);
    if (!freed) happened = AvahiWatchEvent(0);
  }

  quillet::avahiQtPoll* owner;
  int fd;
  AvahiWatchCallback callback;
  void* userdata;
  AvahiWatchEvent happened = AvahiWatchEvent(0);
  bool freed = false;
  std::unique_ptr<QSocketNotifier> reader;
  std::unique_ptr<QSocketNotifier> writer;
};

struct AvahiTimeout {
  AvahiTimeout(quillet::avahiQtPoll* owner, AvahiTimeoutCallback callback, void* userdata)
      : owner(owner), callback(callback), userdata(userdata) {
    timer.setSingleShot(true);
  }

  void arm(const struct timeval* tv) {
    // A null time means no deadline: the timeout stays allocated and can be armed again later.
    if (!tv || freed) {
      timer.stop();
      return;
    }
    // Avahi gives an absolute time on its own clock; avahi_age measures against that clock.
    const AvahiUsec wait = -avahi_age(tv);
    // Microseconds are rounded up so that the timer is not set short: 1500 gives 2 ms, and 1 gives
    // 1 ms. A time already past gives 0, and a very long wait is capped to fit an int.
    timer.start(wait <= 0 ? 0 : int(std::min<AvahiUsec>((wait + 999) / 1000, INT32_MAX)));
  }

  quillet::avahiQtPoll* owner;
  AvahiTimeoutCallback callback;
  void* userdata;
  bool freed = false;
  QTimer timer;
};

namespace quillet {

avahiQtPoll::avahiQtPoll() {
  poll.userdata = this;
  poll.watch_new = watchNew;
  poll.watch_update = watchUpdate;
  poll.watch_get_events = watchGetEvents;
  poll.watch_free = watchFree;
  poll.timeout_new = timeoutNew;
  poll.timeout_update = timeoutUpdate;
  poll.timeout_free = timeoutFree;
  sweeper.setSingleShot(true);
  QObject::connect(&sweeper, &QTimer::timeout, [this] { sweep(); });
}

avahiQtPoll::~avahiQtPoll() = default;

int avahiQtPoll::liveObjects() const {
  return int(std::count_if(watches.begin(), watches.end(), [](auto& w) { return !w->freed; }) +
             std::count_if(timeouts.begin(), timeouts.end(), [](auto& t) { return !t->freed; }));
}

AvahiWatch* avahiQtPoll::watchNew(const AvahiPoll* api, int fd, AvahiWatchEvent event,
                                  AvahiWatchCallback callback, void* userdata) {
  auto* self = static_cast<avahiQtPoll*>(api->userdata);
  auto w = std::make_unique<AvahiWatch>(self, fd, callback, userdata);
  AvahiWatch* raw = w.get();
  w->want(event);
  // The handle given to Avahi stays valid as the vector grows, because only the unique_ptr moves,
  // not the watch.
  self->watches.push_back(std::move(w));
  return raw;
}

void avahiQtPoll::watchUpdate(AvahiWatch* w, AvahiWatchEvent event) { w->want(event); }

AvahiWatchEvent avahiQtPoll::watchGetEvents(AvahiWatch* w) { return w->happened; }

void avahiQtPoll::watchFree(AvahiWatch* w) {
  w->freed = true;
  w->want(AvahiWatchEvent(0));
  // Several frees before the loop turns just restart this timer, and a single sweep takes them
  // all.
  w->owner->sweeper.start(0);
}

AvahiTimeout* avahiQtPoll::timeoutNew(const AvahiPoll* api, const struct timeval* tv,
                                      AvahiTimeoutCallback callback, void* userdata) {
  auto* self = static_cast<avahiQtPoll*>(api->userdata);
  auto t = std::make_unique<AvahiTimeout>(self, callback, userdata);
  AvahiTimeout* raw = t.get();
  // Captures raw, not t, because t is moved into the vector below.
  QObject::connect(&t->timer, &QTimer::timeout, betaStuff::guardedSlot([raw] {
    if (!raw->freed) raw->callback(raw, raw->userdata);
  }));
  t->arm(tv);
  self->timeouts.push_back(std::move(t));
  return raw;
}

void avahiQtPoll::timeoutUpdate(AvahiTimeout* t, const struct timeval* tv) { t->arm(tv); }

void avahiQtPoll::timeoutFree(AvahiTimeout* t) {
  t->freed = true;
  t->timer.stop();
  t->owner->sweeper.start(0);
}

void avahiQtPoll::sweep() {
  std::erase_if(watches, [](const std::unique_ptr<AvahiWatch>& w) { return w->freed; });
  std::erase_if(timeouts, [](const std::unique_ptr<AvahiTimeout>& t) { return t->freed; });
}

}  // namespace quillet
