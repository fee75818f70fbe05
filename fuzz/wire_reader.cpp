// A message in the wire form as a peer sends it: any bytes, handed to the reader one at a time
// as the slowest connection would, and again all at once. Both must read the same message, stop
// at the same byte for the same reason, stay within the announced bundle, and leave no bundle
// behind unless the message completed with its catalog.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "fuzzSupport.h"
#include "messages/XJmessageWireReader.h"
#include "messages/attachmentsCatalog.h"
#include "messages/messagesTestSupport.h"

using namespace quillet;

namespace {

// A bundle kept in memory, with what the reader did to it.
class memorySink : public messageBundleSink {
 public:
  QString bundleBegin(int64_t length) override {
    FUZZ_CHECK(!begun && length >= 0);
    begun = true;
    announced = length;
    return {};
  }
  QString bundleWrite(const QByteArray& bytes) override {
    FUZZ_CHECK(begun && !ended && !discarded);
    bytesWritten += bytes;
    FUZZ_CHECK(bytesWritten.size() <= announced);
    return {};
  }
  std::shared_ptr<fileItem> bundleEnd(QString&) override {
    FUZZ_CHECK(begun && !ended && !discarded && bytesWritten.size() == announced);
    ended = true;
    return std::make_shared<fileItem>(QStringLiteral("/nonexistent/quillet-fuzz/1"));
  }
  void bundleDiscard() override {
    FUZZ_CHECK(begun);
    discarded = true;
  }

  bool begun = false, ended = false, discarded = false;
  int64_t announced = 0;
  QByteArray bytesWritten;
};

struct reading {
  XJmessageWireReader::readResult result = XJmessageWireReader::readResult::needMore;
  QString error;
  int32_t pairs = 0;
  QString message;  // the storage form once complete
  QByteArray left;  // bytes after the end line
  bool hadAttachments = false;
};

// Reads `bytes` one at a time (`byByte`) or at once and checks the sink once the reader is gone.
reading read(const QByteArray& bytes, bool byByte) {
  memorySink sink;
  reading r;
  {
    XJmessageWireReader reader(&sink);
    int32_t lastPair = 0;
    reader.pairComplete = [&](int32_t number, const QString&, const QString&) {
      FUZZ_CHECK(number == lastPair + 1);
      lastPair = number;
    };
    QByteArray buffer;
    if (byByte) {
      qsizetype at = 0;
      while (at < bytes.size() && r.result == XJmessageWireReader::readResult::needMore) {
        buffer += bytes[at++];
        r.result = reader.read(buffer);
      }
      buffer += bytes.mid(at);
    } else {
      buffer = bytes;
      r.result = reader.read(buffer);
    }
    FUZZ_CHECK(reader.read(buffer) == r.result);  // a finished read stays finished
    FUZZ_CHECK(buffer.size() <= bytes.size());
    r.error = reader.error();
    r.pairs = reader.pairsRead();
    FUZZ_CHECK(r.pairs == lastPair);
    FUZZ_CHECK((r.result == XJmessageWireReader::readResult::failed) != r.error.isEmpty());
    FUZZ_CHECK(r.pairs <= XJmessageWireReader::kMaxPairs);
    if (r.result == XJmessageWireReader::readResult::complete) {
      r.left = buffer;
      FUZZ_CHECK(bytes.endsWith(buffer));
      r.hadAttachments = reader.message()->hasAttachments();
      r.message = reader.message()->serialize();
    }
  }
  // A bundle survives only inside a complete message with its catalog.
  if (sink.begun) {
    const bool kept = sink.ended && !sink.discarded;
    FUZZ_CHECK(kept == r.hadAttachments);
  } else {
    FUZZ_CHECK(!r.hadAttachments);
  }
  return r;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzSupport::install();
  static testRecordsFactory records;
  static catalogFactory<attachmentsCatalog> catalogs;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
  const reading slow = read(bytes, true);
  const reading fast = read(bytes, false);
  FUZZ_CHECK(slow.result == fast.result);
  FUZZ_CHECK(slow.error == fast.error);
  FUZZ_CHECK(slow.pairs == fast.pairs);
  FUZZ_CHECK(slow.message == fast.message);
  FUZZ_CHECK(slow.left == fast.left);
  return 0;
}
