/*
 * Drives cipherReader with plain, enciphered and malformed streams cut into pieces of many sizes,
 * since the outcome must not depend on how the bytes arrive. Most tests go through feed, which
 * appends a piece and lets drain take events until the reader waits or refuses, carrying the
 * totals from piece to piece. The last test takes blocks out still enciphered and deciphers them
 * after the whole stream has been read, which checks that later reads leave the bytes already
 * handed out alone.
 */
#include <gtest/gtest.h>

#include <QList>
#include <algorithm>

#include "transport/cipherFraming.h"
#include "transport/cipherReader.h"
#include "transport/fakeCrypterHolder.h"

namespace quillet {
namespace {

using kind = cipherReader::kind;

// Everything the reader gives until it waits or refuses: the plain bytes joined, and the
// refusal text if there was one.
struct drained {
  QByteArray plain;
  // Counts events, not blocks on the wire: a plain exchange gives one for each append, and an
  // empty enciphered block gives none.
  int blocks = 0;
  QString refusal;
};

drained drain(cipherReader& reader, drained so = {}) {
  for (;;) {
    cipherReader::event e = reader.next();
    if (e.what == kind::wait) return so;
    // Has to end the loop: a refused reader repeats its refusal on every call and never waits
    // again.
    if (e.what == kind::refused) {
      so.refusal = e.refusal;
      return so;
    }
    so.plain += e.plain;
    ++so.blocks;
  }
}

// Feeds `bytes` in pieces of `step` bytes, draining after each.
drained feed(cipherReader& reader, const QByteArray& bytes, qsizetype step) {
  drained so;
  // Stops at the first refusal, so the bytes behind it are not offered; the last piece may be
  // shorter than `step`.
  for (qsizetype at = 0; at < bytes.size() && so.refusal.isEmpty(); at += step) {
    reader.append(bytes.mid(at, step));
    so = drain(reader, so);
  }
  return so;
}

const QByteArray message = "linux\r\n5.0\r\n\r\nAnne\r\ntype\r\nmsg\r\n.\r\n";

TEST(cipherReader, plainExchangesPassUnchanged) {
  fakeCrypterHolder node;
  node.held = std::make_shared<mirrorCipher>();  // a cipher of its own does not matter
  cipherReader reader(node);
  // With no byte yet the kind of exchange is still open, so the reader waits and decides nothing.
  EXPECT_EQ(reader.next().what, kind::wait);
  const drained got = feed(reader, message, 5);
  EXPECT_EQ(got.plain, message);
  EXPECT_EQ(got.refusal, "");
  EXPECT_FALSE(reader.isEnciphered());
  EXPECT_EQ(node.made, 0);
}

TEST(cipherReader, aNodeThatRequiresEncryptionRefusesAPlainExchange) {
  fakeCrypterHolder node;
  node.required = true;
  cipherReader reader(node);
  reader.append(message);
  EXPECT_EQ(drain(reader).refusal, cipherFraming::encryptionRequired);
  // Dropped by the reader, which goes on repeating the stored refusal.
  reader.append("more");
  const cipherReader::event again = reader.next();
  EXPECT_EQ(again.what, kind::refused);
  EXPECT_EQ(again.refusal, cipherFraming::encryptionRequired);
}

TEST(cipherReader, blocksArrivingInAnyPiecesGiveTheSentBytes) {
  for (const bool required : {false, true}) {
    XJencryptionStandard sender("shared secret");
    // The first 14 bytes of the message end after its blank line (7 + 5 + 2), so two blocks carry
    // text; the third is empty and must pass without an event.
    const QByteArray wire = *cipherFraming::opener(sender) +
                            *sender.encryptForSend(message.left(14)) +
                            *sender.encryptForSend(message.mid(14)) + *sender.encryptForSend("");
    // Steps of 1 cut through the opener and every header; the last step brings the whole wire in
    // one append, so several blocks come out of one buffer.
    for (const qsizetype step : {qsizetype(1), qsizetype(7), qsizetype(60), wire.size()}) {
      fakeCrypterHolder node;
      node.required = required;
      cipherReader reader(node);
      const drained got = feed(reader, wire, step);
      EXPECT_EQ(got.plain, message) << step;
      EXPECT_EQ(got.blocks, 2) << "an empty block gives no event; step " << step;
      EXPECT_EQ(got.refusal, "");
      EXPECT_TRUE(reader.isEnciphered());
      EXPECT_EQ(node.adopted, 1);
      EXPECT_EQ(reader.crypter(), node.held);
    }
  }
}

TEST(cipherReader, hostileCipherData) {
  mirrorCipher mirror;
  const QByteArray open = *cipherFraming::opener(mirror);
  const QByteArray good = *mirror.encryptForSend("type\r\n");
  // A header may take 11 bytes with its dot. Ten digits worth 12 therefore still wait for the dot,
  // while 1234567890 is refused for its value as soon as that passes maxDataBlock. "0." is
  // complete at once, and its empty cipher text goes to the cipher, which rejects it.
  struct {
    const char* name;
    QByteArray after;  // what follows a good opener
    QString refusal;   // empty: the reader waits
  } cases[] = {
      {"two digits, no dot yet", good + "12", ""},
      {"ten digits with leading zeros, no dot yet", good + "0000000012", ""},
      {"ten digits above the largest block", good + "1234567890", cipherFraming::badFormat},
      {"eleven digits", good + "12345678901", cipherFraming::badFormat},
      {"garbage after the opener", "garbage", cipherFraming::badFormat},
      {"letter before the digits", "x12.", cipherFraming::badFormat},
      {"dot without digits", ".abc", cipherFraming::badFormat},
      {"CR LF in a header", "12\r\n", cipherFraming::badFormat},
      {"block of the largest size waits", cipherFraming::blockHeader(cipherFraming::maxDataBlock),
       ""},
      {"block above the largest size", cipherFraming::blockHeader(cipherFraming::maxDataBlock + 1),
       cipherFraming::badFormat},
      {"block that does not authenticate", good + "3.abc", cipherFraming::badBlock},
      {"empty block that does not authenticate", "0.", cipherFraming::badBlock},
  };
  for (const auto& c : cases) {
    for (const qsizetype step : {qsizetype(1), qsizetype(1000)}) {
      // A new node each time, so that every run has the opener checked from the same start.
      fakeCrypterHolder node;
      cipherReader reader(node);
      const drained got = feed(reader, open + c.after, step);
      EXPECT_EQ(got.refusal, c.refusal) << c.name << ", step " << step;
      if (!c.refusal.isEmpty()) {
        // The opener had passed, so the reader held a cipher; a refusal lets go of it.
        EXPECT_EQ(reader.crypter(), nullptr) << c.name;
        reader.append(good);
        EXPECT_EQ(reader.next().what, kind::refused) << c.name << ": nothing after a refusal";
      }
    }
  }
}

TEST(cipherReader, aRefusedOpenerEndsTheExchange) {
  fakeCrypterHolder node;
  node.passPhrase = "wrong";
  cipherReader reader(node);
  XJencryptionStandard sender("shared secret");
  // The refusal comes when the check block is complete, and feed stops there, so the block behind
  // the opener yields no plain text.
  const drained got = feed(reader, *cipherFraming::opener(sender) + *sender.encryptForSend("x"), 3);
  EXPECT_EQ(got.refusal, cipherFraming::badCheckBlock);
  EXPECT_EQ(got.plain, "");
  EXPECT_EQ(node.held, nullptr);
}

TEST(cipherReader, handedOverBlocksStayIntactWhileTheReaderReadsOn) {
  fakeCrypterHolder node;
  XJencryptionStandard cipher(node.passPhrase);
  QByteArray stream = *cipherFraming::opener(cipher);
  QList<QByteArray> texts;
  // Blocks from the cipher's own framing and from its worker-thread form, alike on the wire.
  XJencryption::blockFunction encipher = cipher.concurrentEncryptorForSend();
  ASSERT_TRUE(encipher);
  for (int i = 0; i < 6; ++i) {
    // Each text has its own length and letter, so a block out of order or a wrong offset shows in
    // the comparison.
    texts.append(QByteArray(20000 + i, char('a' + i)));
    stream += *(i % 2 ? encipher(texts.last()) : cipher.encryptForSend(texts.last()));
  }
  XJencryption::blockFunction decipher = cipher.concurrentDecryptor();
  ASSERT_TRUE(decipher);
  // Bytes handed in, or read by the caller into the room the reader gives (which it does not
  // always fill).
  for (const bool intoReader : {false, true}) {
    SCOPED_TRACE(intoReader ? "read into the reader" : "appended");
    cipherReader reader(node);
    reader.handOverBlocks();
    // Blocks are kept as they came out and deciphered only at the end, as a pipeline would,
    // while every later append goes on in the reader's buffer.
    QList<cipherReader::event> sealed;
    // The step is worked out after `at` has moved: 7001, then 7002 at 7001, then 7004 at 14003.
    // The cuts thus drift against the block borders, and a block of some 20000 bytes arrives over
    // several reads.
    for (qsizetype at = 0, step = 7001; at < stream.size(); at += step, step = 7001 + at % 5) {
      const QByteArray piece = stream.mid(at, step);
      if (intoReader) {
        // Asks for 3 bytes more than it fills; appended must cut them off again, or they would be
        // read as part of the stream.
        std::copy(piece.begin(), piece.end(), reader.appendSpace(piece.size() + 3));
        reader.appended(piece.size());
      } else {
        reader.append(piece);
      }
      for (cipherReader::event e = reader.next(); e.what != kind::wait; e = reader.next()) {
        // Also ends the test on a refusal, which would otherwise repeat in this loop without end.
        ASSERT_EQ(e.what, kind::sealed);
        // The kept event shares the reader's buffer, so the next append finds it not detached and
        // must move the unread rest to a new one instead of writing into it.
        sealed.append(e);
      }
    }
    ASSERT_EQ(sealed.size(), texts.size());
    for (qsizetype i = 0; i < sealed.size(); ++i) {
      const cipherReader::event& e = sealed[i];
      // `sealedFrom` points past the header, so the decryptor gets the cipher text alone;
      // fromRawData does not copy, and the event keeps the bytes alive during the call.
      EXPECT_EQ(
          decipher(QByteArray::fromRawData(e.sealed.constData() + e.sealedFrom, e.sealedLength)),
          texts[i]);
    }
  }
}

}  // namespace
}  // namespace quillet
