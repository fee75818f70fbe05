#pragma once
// Reads one message in the wire form (XJmessage.h) from bytes that arrive in pieces, as a peer
// sends them: key lines, value lines, counted blocks and the end line ".". The attachment bundle,
// the counted block "encs", streams into a messageBundleSink as it arrives; every other value is
// collected in memory up to its limit.
//
// What a peer cannot do through it:
//  - make us hold more than the limits below: a key line over 256 bytes, a value over 16 MiB,
//    values over 32 MiB in all (every value but the bundle stays in memory until the message
//    is complete), a bundle of 2 GiB or more, more than 10,000 pairs, or a count that is not
//    plain digits ends the read with an error text (for the "-" reply) and nothing more is
//    read; a counted value that would pass a limit is refused at its count, before its bytes;
//  - name a file: "encs" is a bundle only as a counted block of this exchange, and at most one;
//    a line-mode "encs", any "encsMac" or "encsCatMac" pair, and a message nested as a typed
//    value (whose own "encs" would be a path) are dropped;
//  - leave a bundle behind: one whose message fails, stops or has no "encsCat" catalog is
//    discarded through the sink.
// Empty lines where a key is expected are skipped. Values are UTF-8, except that the bytes of
// "text" are kept so that the message's "encoding" can be applied at the end.
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>

#include "messages/XJmessage.h"
#include "messages/messageBundleSink.h"
#include "messages/streamedText.h"

namespace quillet {

class XJmessageWireReader {
 public:
  enum class readResult { needMore, complete, failed };

  static constexpr qsizetype kMaxKeyLine = 256;
  static constexpr qsizetype kMaxValue = qsizetype{16} * 1024 * 1024;
  static constexpr int32_t kMaxPairs = 10000;
  static constexpr int64_t kMaxValues = int64_t{32} * 1024 * 1024;
  static constexpr int64_t kMaxBundle = std::numeric_limits<int32_t>::max();

  // `sink` (not owned, may be null: then a bundle is refused) receives the bundle.
  explicit XJmessageWireReader(messageBundleSink* sink = nullptr);
  // Discards the bundle of a message that did not complete.
  ~XJmessageWireReader();
  XJmessageWireReader(const XJmessageWireReader&) = delete;
  XJmessageWireReader& operator=(const XJmessageWireReader&) = delete;

  // Reads what it can from the front of `buffer` and removes what it read. needMore: everything
  // was taken that can be (an incomplete line or block stays in `buffer`); complete: the end
  // line was read, and the bytes after it stay in `buffer` unread; failed: see error(). Once
  // complete or failed, later calls change nothing and give the same result.
  readResult read(QByteArray& buffer);

  // Stops reading for good (the peer left, or took too long) and discards the bundle.
  void abandon();

  // While the bundle is being read: how many of its bytes are still to come (0 otherwise), and
  // how many came so far.
  int64_t bundleLeft() const { return state_ == state::bundle ? remaining_ : 0; }
  int64_t bundleTaken() const { return state_ == state::bundle ? bundleLength_ - remaining_ : 0; }
  // The next `n` bytes of the bundle (1 to bundleLeft()) came and were written to the sink's
  // bundleFile at their places by someone else: read as if they had come through read(), which
  // goes on after them.
  readResult bundleWrittenElsewhere(int64_t n);

  // The message read so far; after complete, the whole message.
  std::shared_ptr<XJmessage> message() const { return message_; }
  // Why the read failed; empty otherwise.
  QString error() const { return error_; }
  int32_t pairsRead() const { return pairsRead_; }
  // The bytes of the values read so far, the bundle's aside, and the room made present ahead of a
  // long text: what the message holds in memory.
  int64_t valueBytes() const {
    return valueBytes_ + (streamed_ ? streamed_->size() + streamed_->heldAhead() : 0);
  }

  // Called after each complete pair with its number (from 1), key and value as text (empty for
  // the bundle, and for the message's text, which is read as it comes: take it from the
  // message). Receivers take the sender's platform, version, flags and name from pairs 1 to 4.
  std::function<void(int32_t number, const QString& key, const QString& value)> pairComplete;

 private:
  enum class state { key, lineValue, countedValue, bundle, complete, failed };

  readResult fail(const QString& why);
  readResult finish();
  // The bundle's last byte came: the sink closes it and the message takes it.
  readResult finishBundle();
  // Counts the pair and, with `keep` (unless it is dropped), gives it to the message.
  void completePair(const QByteArray& value, bool keep);
  // The same for the text's line, read as it came.
  void completeStreamedPair();
  // Hands the bytes of the text's line from `pos` on to streamed_: up to `end` (its CR LF) when
  // that came, else all but a last CR; moves `pos` past them.
  void streamLine(QByteArray& buffer, qsizetype& pos, qsizetype end);
  // Sets up the pair of a key line; false (after fail) when the line is refused.
  bool startPair(const QByteArray& line);

  messageBundleSink* sink_;
  std::shared_ptr<XJmessage> message_;
  state state_ = state::key;
  QString key_;
  bool dropPair_ = false;     // the pair is read but not kept
  int64_t remaining_ = 0;     // bytes of the counted value or bundle still to come
  int64_t bundleLength_ = 0;  // the bundle's count
  qsizetype scanned_ = 0;     // bytes of an unfinished line already searched for CR LF
  bool bundleBegun_ = false;  // the sink holds a bundle of this message
  bool bundleSeen_ = false;
  int32_t pairsRead_ = 0;
  int64_t valueBytes_ = 0;
  std::unique_ptr<streamedText> streamed_;  // the text's line while it comes
  QString error_;
};

}  // namespace quillet
