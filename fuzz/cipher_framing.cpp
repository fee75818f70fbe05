// The cipher framing as a peer can drive it: any bytes, cut into any pieces, for a node with or
// without a cipher and with or without "encryption required". The toy mirror cipher stands in
// for the real one so that blocks decipher and the fuzzer reaches what follows the opener; the
// real cipher has its own target (cipher_framing_std).
//
// Input: a flags byte (1: encryption required, 2: the node already holds a mirror cipher), a
// byte that picks the pieces, then the peer's bytes.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "cipherReaderRun.h"
#include "transport/fakeCrypterHolder.h"

using namespace quillet;

namespace {

fakeCrypterHolder makeNode(uint8_t flags) {
  fakeCrypterHolder node;
  node.required = flags & 1;
  if (flags & 2) node.held = std::make_shared<mirrorCipher>();
  return node;
}

// The opener check decides exactly at the byte that decides: the same answer for the bytes it
// counted, and no answer yet one byte before.
void checkOpener(const QByteArray& stream, uint8_t flags) {
  std::shared_ptr<XJencryption> crypter;
  QString error;
  fakeCrypterHolder node = makeNode(flags);
  const int32_t length = cipherFraming::getCrypter(stream, node, crypter, error);
  FUZZ_CHECK(length >= 0 && length <= stream.size());
  if (length == 0) {
    FUZZ_CHECK(!crypter);
    return;
  }
  FUZZ_CHECK(bool(crypter) == error.isEmpty());
  FUZZ_CHECK(node.adopted <= 1);
  if (!crypter) FUZZ_CHECK(node.adopted == 0);

  std::shared_ptr<XJencryption> again;
  QString againError;
  fakeCrypterHolder fresh = makeNode(flags);
  FUZZ_CHECK(cipherFraming::getCrypter(stream.left(length), fresh, again, againError) == length);
  FUZZ_CHECK(bool(again) == bool(crypter) && againError == error);

  if (length > 1) {
    fakeCrypterHolder early = makeNode(flags);
    FUZZ_CHECK(cipherFraming::getCrypter(stream.left(length - 1), early, again, againError) == 0);
    FUZZ_CHECK(early.adopted == 0);
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzSupport::install();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const uint8_t flags = data[0];
  const int seed = data[1] % 32;
  const QByteArray stream(reinterpret_cast<const char*>(data + 2), qsizetype(size - 2));

  fakeCrypterHolder wholeNode = makeNode(flags);
  const fuzzSupport::readerOutcome whole = fuzzSupport::runReader(wholeNode, stream, -1);
  fakeCrypterHolder cutNode = makeNode(flags);
  const fuzzSupport::readerOutcome cut = fuzzSupport::runReader(cutNode, stream, seed);
  fuzzSupport::checkSame(whole, cut);
  FUZZ_CHECK(wholeNode.adopted == cutNode.adopted);

  if (!stream.isEmpty() && stream[0] != '~') {
    // A plain exchange: refused when encryption is required, else passed on unchanged.
    FUZZ_CHECK(whole.refused == bool(flags & 1));
    if (!whole.refused) FUZZ_CHECK(whole.plain == stream);
  }
  if (!stream.isEmpty() && stream[0] == '~') checkOpener(stream, flags);
  return 0;
}
