#include "transport/cipherReader.h"

#include <algorithm>

#include "transport/cipherFraming.h"

namespace quillet {

namespace {

// The most room made ahead for a block that has not arrived yet: our senders' blocks are
// smaller.
constexpr qsizetype reserveAhead = 256 * 1024;

}  // namespace

cipherReader::cipherReader(crypterHolder& node) : node(node) {}

void cipherReader::append(const QByteArray& bytes) {
  if (state == phase::refused) return;
  const qsizetype tail = available();
  if (tail == 0) {
    buffer = bytes;  // shared, not copied
  } else if (buffer.isDetached()) {
    buffer.remove(0, pos);
    buffer += bytes;  // grows in place, so a block read in many pieces is copied once
  } else {
    // Blocks handed over share this buffer and must not see it change: the rest moves to a
    // buffer of its own, with room to grow.
    QByteArray rest;
    rest.reserve(std::max(2 * (tail + bytes.size()), qsizetype(256 * 1024)));
    rest.append(buffer.constData() + pos, tail);
    rest.append(bytes);
    buffer = std::move(rest);
  }
  pos = 0;
}

char* cipherReader::appendSpace(qsizetype count) {
  const qsizetype tail = available();
  if (pos > 0 || !buffer.isDetached() || buffer.capacity() < tail + count) {
    // Blocks handed over share this buffer and must not see it change: the rest moves to a
    // buffer of its own, with room for this read and for the whole of the block it is part of
    // (as far as an honest block goes: a header alone reserves no more), so that a block that
    // comes in many reads moves once.
    QByteArray rest;
    rest.reserve(std::max(tail + count, std::min(blockLength, reserveAhead)));
    rest.append(buffer.constData() + pos, tail);
    buffer = std::move(rest);
    pos = 0;
  }
  spaceFrom = buffer.size();
  buffer.resize(spaceFrom + count);  // within the capacity: nothing moves
  return buffer.data() + spaceFrom;
}

void cipherReader::appended(qsizetype count) {
  buffer.resize(spaceFrom + std::clamp<qsizetype>(count, 0, buffer.size() - spaceFrom));
  if (state == phase::refused) {
    buffer.clear();
    pos = 0;
  }
}

cipherReader::event cipherReader::refuse(const QString& text) {
  state = phase::refused;
  refusal = text;
  buffer.clear();
  pos = 0;
  theCrypter = nullptr;
  return {kind::refused, {}, refusal};
}

cipherReader::event cipherReader::next() {
  if (state == phase::refused) return {kind::refused, {}, refusal};
  if (state == phase::first) {
    if (available() == 0) return {};
    if (buffer.constData()[pos] == '~')
      state = phase::opener;
    else if (node.encryptionRequired())
      return refuse(cipherFraming::encryptionRequired);
    else
      state = phase::plain;
  }
  if (state == phase::opener) {
    QString error;
    const int32_t length = cipherFraming::getCrypter(buffer, node, theCrypter, error);
    if (length == 0) return {};
    if (!theCrypter) return refuse(error);
    opener = buffer.mid(pos, length);
    pos += length;
    state = phase::enciphered;
  }
  if (state == phase::plain) {
    if (available() == 0) return {};
    event e{kind::plain, pos == 0 ? std::move(buffer) : buffer.mid(pos), {}};
    buffer.clear();
    pos = 0;
    return e;
  }
  // Enciphered: one block per event; a block with no plain text is passed over.
  for (;;) {
    if (blockLength < 0) {
      const qsizetype scan = std::min(available(), cipherFraming::maxBlockHeader);
      qsizetype length = 0;
      qsizetype i = 0;
      for (; i < scan; ++i) {
        const char c = buffer.constData()[pos + i];  // never detaches a shared buffer
        if (c == '.' && i > 0) break;
        if (c < '0' || c > '9') return refuse(cipherFraming::badFormat);
        length = length * 10 + (c - '0');
        if (length > cipherFraming::maxDataBlock) return refuse(cipherFraming::badFormat);
      }
      if (i == scan) {
        if (scan == cipherFraming::maxBlockHeader) return refuse(cipherFraming::badFormat);
        return {};
      }
      pos += i + 1;
      blockLength = length;
    }
    if (available() < blockLength) return {};
    if (handOver) {
      event e{kind::sealed, {}, {}, buffer, pos, blockLength};
      pos += blockLength;
      blockLength = -1;
      return e;
    }
    // Deciphered in place: a bundle moves through here block after block.
    std::optional<QByteArray> plain =
        theCrypter->decryptBlock(QByteArray::fromRawData(buffer.constData() + pos, blockLength));
    if (!plain) return refuse(cipherFraming::badBlock);
    pos += blockLength;
    blockLength = -1;
    if (!plain->isEmpty()) return {kind::plain, std::move(*plain), {}};
  }
}

}  // namespace quillet
