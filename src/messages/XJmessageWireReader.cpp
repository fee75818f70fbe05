#include "messages/XJmessageWireReader.h"

#include <algorithm>

#include "messages/textEncodings.h"

namespace quillet {

namespace {

bool keyIs(const QString& key, const char* name) {
  return key.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

// The end of the line that starts at `from`: the index of its CR LF, or -1. `scanned` bytes of
// it were searched by an earlier call; the CR of a pair may be the last of them.
qsizetype lineEnd(const QByteArray& buffer, qsizetype from, qsizetype scanned) {
  return buffer.indexOf("\r\n", from + std::max<qsizetype>(scanned - 1, 0));
}

// A message nested as a typed value ("oXJme.<storage form>") would read its "encs" line as a path
// into the attachments folder: a bundle that did not arrive in this exchange. Peers never send
// one, so it is not taken.
bool nestedMessage(const QByteArray& value) {
  return value.size() >= 6 && (value[0] == 'o' || value[0] == 'O') &&
         value.mid(1, 5).compare("XJme.", Qt::CaseInsensitive) == 0;
}

const QString tooLarge = QStringLiteral("message too large");

}  // namespace

XJmessageWireReader::XJmessageWireReader(messageBundleSink* sink)
    : sink_(sink), message_(std::make_shared<XJmessage>()) {}

XJmessageWireReader::~XJmessageWireReader() {
  if (state_ != state::complete) abandon();
}

void XJmessageWireReader::abandon() {
  if (bundleBegun_ && sink_) sink_->bundleDiscard();
  bundleBegun_ = false;
  if (state_ != state::complete && state_ != state::failed) {
    state_ = state::failed;
    error_ = QStringLiteral("message abandoned");
  }
}

XJmessageWireReader::readResult XJmessageWireReader::fail(const QString& why) {
  error_ = why;
  streamed_.reset();
  if (bundleBegun_ && sink_) sink_->bundleDiscard();
  bundleBegun_ = false;
  state_ = state::failed;
  return readResult::failed;
}

XJmessageWireReader::readResult XJmessageWireReader::finish() {
  state_ = state::complete;
  // The text was read as UTF-8: it needs a second reading only in another encoding.
  if (textEncodings::readsAsUTF8(message_->get(QStringLiteral("encoding")).toInt()))
    message_->receivedTextBytes.reset();
  message_->setMesssageTextEncoding();
  // Attachments travel as a bundle and its catalog together; a bundle alone cannot be unpacked.
  if (bundleBegun_ && !message_->hasAttachments()) {
    if (sink_) sink_->bundleDiscard();
    message_->delete_(QStringLiteral("encs"));
  }
  bundleBegun_ = false;  // the message holds the bundle now
  return readResult::complete;
}

bool XJmessageWireReader::startPair(const QByteArray& line) {
  if (pairsRead_ >= kMaxPairs) {
    fail(QStringLiteral("too many pairs"));
    return false;
  }
  const qsizetype dot = line.indexOf('.');
  key_ = QString::fromUtf8(dot < 0 ? line : line.left(dot));
  dropPair_ = keyIs(key_, "encsMac") || keyIs(key_, "encsCatMac");
  if (dot < 0) {
    // A bundle is only ever a counted block; a path or anything else under "encs" is dropped.
    dropPair_ = dropPair_ || keyIs(key_, "encs");
    state_ = state::lineValue;
    if (!dropPair_ && keyIs(key_, "text")) streamed_ = std::make_unique<streamedText>(kMaxValue);
    return true;
  }
  if (key_.isEmpty()) {
    fail(QStringLiteral("bad key line"));
    return false;
  }
  const QByteArray count = line.mid(dot + 1);
  const bool digitsOnly =
      std::all_of(count.begin(), count.end(), [](char c) { return c >= '0' && c <= '9'; });
  // Ten digits hold every 32-bit count; an empty count is 0.
  if (!digitsOnly || count.size() > 10) {
    fail(QStringLiteral("bad count"));
    return false;
  }
  remaining_ = count.isEmpty() ? 0 : count.toLongLong();
  if (!keyIs(key_, "encs")) {
    if (remaining_ > kMaxValue) {
      fail(QStringLiteral("value too long"));
      return false;
    }
    if (valueBytes_ + remaining_ > kMaxValues) {
      fail(tooLarge);
      return false;
    }
    state_ = state::countedValue;
    return true;
  }
  if (remaining_ > kMaxBundle) {
    fail(QStringLiteral("attachments too large"));
    return false;
  }
  if (bundleSeen_) {
    fail(QStringLiteral("more than one attachments bundle"));
    return false;
  }
  if (!sink_) {
    fail(QStringLiteral("attachments not accepted"));
    return false;
  }
  bundleSeen_ = true;
  bundleBegun_ = true;
  const QString refused = sink_->bundleBegin(remaining_);
  if (!refused.isEmpty()) {
    fail(refused);
    return false;
  }
  state_ = state::bundle;
  bundleLength_ = remaining_;
  return true;
}

XJmessageWireReader::readResult XJmessageWireReader::finishBundle() {
  QString refused;
  auto bundle = sink_->bundleEnd(refused);
  if (!bundle)
    return fail(refused.isEmpty() ? QStringLiteral("unable to keep attachments") : refused);
  message_->set(key_, bundle);
  completePair(QByteArray(), false);
  return readResult::needMore;
}

XJmessageWireReader::readResult XJmessageWireReader::bundleWrittenElsewhere(int64_t n) {
  if (state_ == state::complete) return readResult::complete;
  if (state_ == state::failed) return readResult::failed;
  if (state_ != state::bundle || n < 1 || n > remaining_)
    return fail(QStringLiteral("attachments out of order"));
  const QString refused = sink_->bundleSkip(n);
  if (!refused.isEmpty()) return fail(refused);
  remaining_ -= n;
  return remaining_ > 0 ? readResult::needMore : finishBundle();
}

void XJmessageWireReader::completePair(const QByteArray& value, bool keep) {
  ++pairsRead_;
  valueBytes_ += value.size();
  const QString text = QString::fromUtf8(value);
  if (keep && !dropPair_ && !nestedMessage(value)) {
    message_->decodeAndSet(key_, text);
    if (keyIs(key_, "text") && message_->defined(key_)) message_->receivedTextBytes = value;
  }
  state_ = state::key;
  if (pairComplete) pairComplete(pairsRead_, key_, text);
}

void XJmessageWireReader::completeStreamedPair() {
  const std::unique_ptr<streamedText> value = std::move(streamed_);
  ++pairsRead_;
  valueBytes_ += value->size();
  if (!nestedMessage(value->bytes())) {
    const std::optional<QString> text = value->finish();
    if (text)
      message_->set(key_, *text);
    else
      message_->decodeAndSet(key_, QString::fromUtf8(value->bytes()));
    if (message_->defined(key_)) message_->receivedTextBytes = value->bytes();
  }
  state_ = state::key;
  if (pairComplete) pairComplete(pairsRead_, key_, QString());
}

void XJmessageWireReader::streamLine(QByteArray& buffer, qsizetype& pos, qsizetype end) {
  // A last CR may begin the line's end: it waits for the next byte.
  qsizetype take = end >= 0 ? end - pos : buffer.size() - pos;
  if (end < 0 && take > 0 && buffer[buffer.size() - 1] == '\r') --take;
  if (take > 0) streamed_->append(QByteArrayView(buffer).sliced(pos, take));
  pos += take;
}

XJmessageWireReader::readResult XJmessageWireReader::read(QByteArray& buffer) {
  if (state_ == state::complete) return readResult::complete;
  if (state_ == state::failed) return readResult::failed;
  qsizetype pos = 0;  // consumed bytes, cut off once at the end
  auto result = readResult::needMore;
  while (result == readResult::needMore) {
    if (state_ == state::key || state_ == state::lineValue) {
      const qsizetype limit = state_ == state::key ? kMaxKeyLine : kMaxValue;
      const qsizetype end = lineEnd(buffer, pos, scanned_);
      // The text's line is taken as it comes rather than held until its end.
      const bool streaming = state_ == state::lineValue && streamed_;
      if (streaming) streamLine(buffer, pos, end);
      const qsizetype taken = streaming ? streamed_->size() : 0;
      if (end < 0) {
        scanned_ = buffer.size() - pos;
        // The CR of the line end may be the last byte that came.
        const qsizetype length = taken + scanned_;
        if (length > limit + 1)
          result = fail(state_ == state::key ? QStringLiteral("key line too long")
                                             : QStringLiteral("value too long"));
        else if (state_ == state::lineValue && valueBytes_ + length > kMaxValues + 1)
          result = fail(tooLarge);
        break;
      }
      scanned_ = 0;
      if (streaming) {
        pos = end + 2;
        if (taken > limit)
          result = fail(QStringLiteral("value too long"));
        else if (valueBytes_ + taken > kMaxValues)
          result = fail(tooLarge);
        else
          completeStreamedPair();
        continue;
      }
      const QByteArray line = buffer.mid(pos, end - pos);
      pos = end + 2;
      if (line.size() > limit) {
        result = fail(state_ == state::key ? QStringLiteral("key line too long")
                                           : QStringLiteral("value too long"));
      } else if (state_ == state::lineValue && valueBytes_ + line.size() > kMaxValues) {
        result = fail(tooLarge);
      } else if (state_ == state::lineValue) {
        completePair(line, true);
      } else if (line == ".") {
        result = finish();
      } else if (!line.isEmpty() && !startPair(line)) {
        result = readResult::failed;
      }
    } else if (state_ == state::countedValue) {
      if (buffer.size() - pos < remaining_) break;
      const QByteArray value = buffer.mid(pos, remaining_);
      pos += remaining_;
      completePair(value, true);
    } else if (state_ == state::bundle) {
      const qsizetype take = std::min<int64_t>(remaining_, buffer.size() - pos);
      if (take > 0) {
        const QString refused = sink_->bundleWrite(buffer.mid(pos, take));
        pos += take;
        remaining_ -= take;
        if (!refused.isEmpty()) {
          result = fail(refused);
          break;
        }
      }
      if (remaining_ > 0) break;
      result = finishBundle();
    }
  }
  // All taken is the common case of a bundle's block: let it go rather than copy it (remove
  // would copy a buffer shared with the caller first).
  if (pos >= buffer.size())
    buffer.clear();
  else
    buffer.remove(0, pos);
  return result;
}

}  // namespace quillet
