#pragma once
// Avahi's client library driven by the Qt event loop: an AvahiPoll whose watches are
// QSocketNotifiers and whose timeouts are QTimers, so that every Avahi callback runs on the
// event-loop thread like any other event.
//
// Avahi may free a watch or a timeout from inside that very object's callback; a freed object
// is switched off at once and destroyed on a later turn of the loop, never under its own
// callback. Everything still held is destroyed with the poll, which must outlive the client
// that uses it.
#include <avahi-common/watch.h>

#include <QTimer>
#include <memory>
#include <vector>

namespace quillet {

class avahiQtPoll {
 public:
  avahiQtPoll();
  ~avahiQtPoll();
  avahiQtPoll(const avahiQtPoll&) = delete;
  avahiQtPoll& operator=(const avahiQtPoll&) = delete;

  const AvahiPoll* api() const { return &poll; }

  // Watches and timeouts alive (not yet freed by Avahi); for tests.
  int liveObjects() const;

 private:
  static AvahiWatch* watchNew(const AvahiPoll* api, int fd, AvahiWatchEvent event,
                              AvahiWatchCallback callback, void* userdata);
  static void watchUpdate(AvahiWatch* w, AvahiWatchEvent event);
  static AvahiWatchEvent watchGetEvents(AvahiWatch* w);
  static void watchFree(AvahiWatch* w);
  static AvahiTimeout* timeoutNew(const AvahiPoll* api, const struct timeval* tv,
                                  AvahiTimeoutCallback callback, void* userdata);
  static void timeoutUpdate(AvahiTimeout* t, const struct timeval* tv);
  static void timeoutFree(AvahiTimeout* t);

  void sweep();

  AvahiPoll poll;
  std::vector<std::unique_ptr<AvahiWatch>> watches;
  std::vector<std::unique_ptr<AvahiTimeout>> timeouts;
  QTimer sweeper;  // destroys freed objects on the next turn of the loop
};

}  // namespace quillet
