// The cipher framing with the real cipher, keyed once per run (its key derivation is slow on
// purpose). Random bytes never authenticate, so the input is a small script that builds the
// peer's stream from good openers, good blocks, openers under another pass phrase, blocks with
// one byte changed and raw bytes; the stream then goes to the reader whole and in pieces.
//
// Input: a byte of settings (bits 0-4 pick the pieces, 5: encryption required, 6: the node has
// no cipher yet and adopts the opener's), then steps, each an operation byte and its operands.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "cipherReaderRun.h"
#include "transport/fakeCrypterHolder.h"

using namespace quillet;

namespace {

const QString passPhrase = QStringLiteral("fuzzing pass phrase");
std::shared_ptr<XJencryptionStandard> ours, theirs;

fakeCrypterHolder makeNode(uint8_t settings) {
  fakeCrypterHolder node;
  node.passPhrase = passPhrase;
  node.required = settings & 0x20;
  if (!(settings & 0x40)) node.held = ours;
  return node;
}

struct script {
  const uint8_t* at;
  const uint8_t* end;
  bool more() const { return at < end; }
  uint8_t byte() { return at < end ? *at++ : 0; }
  QByteArray bytes(size_t n) {
    n = std::min<size_t>(n, size_t(end - at));
    QByteArray out(reinterpret_cast<const char*>(at), qsizetype(n));
    at += n;
    return out;
  }
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzSupport::install();
  ours = std::make_shared<XJencryptionStandard>(passPhrase);
  theirs = std::make_shared<XJencryptionStandard>(QStringLiteral("another pass phrase"));
  // Derive both keys now rather than within the first input's time limit.
  FUZZ_CHECK(ours->encryptBlock("x") && theirs->encryptBlock("x"));
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const uint8_t settings = data[0];
  script s{data + 1, data + size};

  QByteArray stream;
  QByteArray sent;     // the plain text of the good blocks
  bool honest = true;  // a good opener, then good blocks only
  int steps = 0;
  while (s.more() && steps++ < 64) {
    const uint8_t op = s.byte() % 5;
    if (op == 0) {
      stream += s.bytes(s.byte() % 32);
      honest = false;
    } else if (op == 1) {
      if (steps != 1) honest = false;
      stream += *cipherFraming::opener(*ours);
    } else if (op == 4) {
      stream += *cipherFraming::opener(*theirs);
      honest = false;
    } else {
      const QByteArray plain = s.bytes(s.byte());
      QByteArray block = *ours->encryptForSend(plain);
      if (op == 3) {
        const qsizetype at = s.byte() % block.size();
        block[at] = char(block[at] ^ (s.byte() | 1));
        honest = false;
      }
      if (steps == 1) honest = false;
      stream += block;
      sent += plain;
    }
  }

  fakeCrypterHolder wholeNode = makeNode(settings);
  const fuzzSupport::readerOutcome whole = fuzzSupport::runReader(wholeNode, stream, -1);
  fakeCrypterHolder cutNode = makeNode(settings);
  const fuzzSupport::readerOutcome cut = fuzzSupport::runReader(cutNode, stream, settings & 0x1F);
  fuzzSupport::checkSame(whole, cut);

  if (honest && steps > 0) {
    // What an honest peer sends arrives whole, whatever the node held before.
    FUZZ_CHECK(!whole.refused);
    FUZZ_CHECK(whole.enciphered);
    FUZZ_CHECK(whole.plain == sent);
  }
  return 0;
}
