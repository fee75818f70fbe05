#pragma once
// The messages this peer took from others lately, so that one that comes again is answered "+"
// without being shown or stored twice: its sender sends it again when our answer was lost, and
// a host on the network can play back a member's recorded connection, which deciphers as well
// the second time as the first.
//
// A message is known by its sender ("from"), its writer ("orig"), its id, its kind ("ZQtype",
// and "ZQctrlType" for control mail), the recipients a server is to pass it on to ("forward"),
// the servers it has passed ("hopCount", when it carries one) and its text: a server passes on
// the messages of many writers, whose ids may meet, a writer sends the same message through the
// same server again for another recipient, a message that comes back to its writer as returned
// mail keeps its id, a copy that went round a loop of servers comes back the same in all but its
// hop count (the hop limit ends that loop with the message back at its writer), and
// what comes again is the same message byte for byte, while another text under a known id is
// another message (of a text over 128 Ki characters, its length and its first and last 64 Ki
// tell it). A message without an id is never known.
//
// Kept for the period its owner gives: the longest delivery period of any kind of message and an
// hour (a sender stops sending a message when its period ends, and a play-back later than that
// has nothing to undo), and at most maxEntries, the oldest going first. On disk in one file, so
// that a play-back after a restart is known too: written whole and atomically, at most once a
// second while messages arrive, and at once when the store goes. Its lines: the time of arrival in
// total seconds, a blank and the key (hex), CR LF; lines that do not read so are passed over.
//
// All on the event-loop thread.
#include <QByteArray>
#include <QHash>
#include <QString>
#include <QTimer>
#include <deque>
#include <functional>
#include <utility>

namespace quillet {

class XJmessage;

class receivedMessageIds {
 public:
  // Reads `file` when it exists. `now` gives the current date in total seconds; `period` the
  // seconds an entry is kept, read at each use (the delivery period can change while running).
  receivedMessageIds(QString file, std::function<double()> now, std::function<double()> period);
  // Writes what a save still holds back.
  ~receivedMessageIds();
  receivedMessageIds(const receivedMessageIds&) = delete;
  receivedMessageIds& operator=(const receivedMessageIds&) = delete;

  // The key of `message`; empty for one without an id.
  static QByteArray keyOf(XJmessage& message);
  // The key by which a message is known to our user, whichever road it came by: its writer, the
  // writer's id, its kind and its text, but neither the peer that brought it nor its route. A
  // writer that lost the answer to a direct send reaches the user through his server, and the
  // same message must not be shown twice. Empty for one without an id.
  static QByteArray shownKeyOf(XJmessage& message);
  // The key under which the message that arrived as `key` is known as passed on to the others
  // it names, whatever became of our own user's copy: refused, it comes again from its writer,
  // and what the others were given must not be made again. Empty for an empty key.
  static QByteArray passedOnKeyOf(const QByteArray& key);
  // Whether `key` arrived within the period; false for an empty key.
  bool seen(const QByteArray& key);
  // Records `key` as arrived now and saves soon; nothing for an empty or known key.
  void add(const QByteArray& key);
  // Writes the file now; the empty text, or why it could not be written (logged).
  QString save();

  qsizetype size() const { return order.size(); }
  static constexpr qsizetype maxEntries = 50000;
  int saveDelay = 1000;  // milliseconds

 private:
  void load();
  // Drops the entries older than the period, and the oldest beyond maxEntries.
  void prune();

  QString file;
  std::function<double()> now;
  std::function<double()> period;
  QHash<QByteArray, double> arrived;                // key -> time of arrival
  std::deque<std::pair<double, QByteArray>> order;  // (time, key), oldest first
  QTimer saveTimer;
};

}  // namespace quillet
