/*
 * Pins down the wire form of enciphered data (a decimal length, ".", then the cipher text) and the
 * verdicts of getCrypter on an opener. The first tests compare what encryptForSend and opener
 * produce with literal bytes. The later ones pass openers through check to a fakeCrypterHolder,
 * whose counters and held cipher show whether a cipher was made and kept. A result of 0 asks for
 * more bytes; a positive one means decided, and a null cipher with an error text then marks a
 * refusal.
 */
#include <gtest/gtest.h>

#include "core/passwordCipher.h"
#include "transport/cipherFraming.h"
#include "transport/fakeCrypterHolder.h"

namespace quillet {
namespace {

using namespace cipherFraming;

TEST(cipherFraming, blocksCarryTheirCipherTextLength) {
  mirrorCipher mirror;
  // The header counts cipher text, not plain text: the mirror cipher gives the text backwards plus
  // "!", so the 3 bytes of "abc" become 4, and an empty text still makes a block of 1.
  EXPECT_EQ(*mirror.encryptForSend("abc"), QByteArray("4.cba!"));
  EXPECT_EQ(*mirror.encryptForSend(""), QByteArray("1.!"));
  XJencryption none;
  EXPECT_EQ(*none.encryptForSend("plain"), QByteArray("5.plain"));
  EXPECT_EQ(*opener(mirror), QByteArray("~mirror~6.lliuq!"));

  // A cipher text of 128000 bytes: six digits, ".", then the cipher text, which deciphers back.
  XJencryptionStandard standard("shared secret");
  // Shortened by the overhead so that the cipher text, not the plain text, comes to exactly 128000
  // bytes.
  const QByteArray text(128000 - passwordCipher::overhead, 'x');
  const QByteArray block = *standard.encryptForSend(text);
  ASSERT_EQ(block.size(), 7 + 128000);
  EXPECT_TRUE(block.startsWith("128000."));
  EXPECT_EQ(standard.decryptBlock(block.mid(7)), text);
}

TEST(cipherFraming, longTextsGoOutAsSeveralBlocksNoneAboveTheLimit) {
  XJencryption none;
  const QByteArray text = QByteArray(maxPlainBlock, 'a') + "tail";
  const QByteArray sent = *none.encryptForSend(text);
  EXPECT_EQ(sent, blockHeader(maxPlainBlock) + QByteArray(maxPlainBlock, 'a') + "4.tail");
  // A full plain block grows by the overhead when enciphered and must still get past the reader,
  // which refuses a block above maxDataBlock.
  EXPECT_LE(maxPlainBlock + passwordCipher::overhead, maxDataBlock);
}

TEST(cipherFraming, standardBlocksAuthenticate) {
  XJencryptionStandard standard("shared secret");
  XJencryptionStandard other("another secret");
  EXPECT_EQ(standard.type(), "std");
  const QByteArray cipherText = *standard.encryptBlock("hello");
  EXPECT_NE(cipherText, *standard.encryptBlock("hello")) << "a fresh nonce every block";
  EXPECT_EQ(standard.decryptBlock(cipherText), QByteArray("hello"));
  EXPECT_EQ(other.decryptBlock(cipherText), std::nullopt);
  QByteArray altered = cipherText;
  // Flipping a bit changes the byte whatever value it has; writing a fixed value could by chance
  // leave it as it was.
  altered[altered.size() - 1] = char(altered.back() ^ 1);
  EXPECT_EQ(standard.decryptBlock(altered), std::nullopt);
  EXPECT_EQ(standard.decryptBlock(""), std::nullopt);
}

struct decision {
  int32_t result;
  bool crypter;
  QString error;
};

decision check(fakeCrypterHolder& node, const QByteArray& text) {
  std::shared_ptr<XJencryption> crypter;
  // A marker, so that a call that leaves the error alone can be told from one that clears it.
  QString error = "untouched";
  const int32_t result = getCrypter(text, node, crypter, error);
  return {result, crypter != nullptr, error};
}

TEST(cipherFraming, anOpenerIsDecidedOnlyWhenItsCheckBlockIsWhole) {
  fakeCrypterHolder node;
  XJencryptionStandard sender("shared secret");
  const QByteArray good = *opener(sender);
  const QByteArray following = "12.whatever";
  for (qsizetype n = 1; n < good.size(); ++n) {
    const decision d = check(node, good.left(n));
    ASSERT_EQ(d.result, 0) << n;
    ASSERT_EQ(d.error, "untouched") << n;
  }
  EXPECT_EQ(node.adopted, 0);
  // The bytes behind the opener must not be counted: the reader skips exactly this many and takes
  // the next one as the start of a block header.
  const decision d = check(node, good + following);
  EXPECT_EQ(d.result, good.size());
  EXPECT_TRUE(d.crypter);
  EXPECT_EQ(d.error, "");
  EXPECT_EQ(node.adopted, 1);
  EXPECT_EQ(node.held->type(), "std");

  // The kept cipher checks the next opener; no second one is made.
  EXPECT_EQ(check(node, *opener(sender)).result, good.size());
  EXPECT_EQ(node.made, 1);
  EXPECT_EQ(node.adopted, 1);
}

TEST(cipherFraming, aNodeAdoptsAPeersCipherOnlyAfterItsCheckBlockDeciphered) {
  fakeCrypterHolder node;
  node.passPhrase = "not the sender's";
  const QByteArray fromStranger = *opener(*std::make_shared<XJencryptionStandard>("shared secret"));
  const decision d = check(node, fromStranger);
  // Positive even for a refusal: 0 would make the reader wait for more bytes, so the null cipher
  // and the error carry the verdict.
  EXPECT_EQ(d.result, fromStranger.size());
  EXPECT_FALSE(d.crypter);
  EXPECT_EQ(d.error, badCheckBlock);
  EXPECT_EQ(node.held, nullptr);
  EXPECT_EQ(node.adopted, 0);
}

TEST(cipherFraming, aNodeWithACipherChecksEveryOpenerWithIt) {
  fakeCrypterHolder node;
  node.held = std::make_shared<mirrorCipher>();
  // Names an unknown type, but its check block deciphers with the node's own cipher.
  EXPECT_TRUE(check(node, "~other~6.lliuq!").crypter);
  EXPECT_EQ(check(node, "~std~6.lliuq?").error, badCheckBlock);
  EXPECT_EQ(node.made, 0);
}

TEST(cipherFraming, refusedOpeners) {
  // The two openers that never end are 64 bytes long ("~" plus 63 letters, "~std~" plus 59
  // digits), which is the whole size allowed for a head, so waiting longer could not complete
  // them. A length of 257 is one above the largest check block and is refused before any byte of
  // the block arrives.
  struct {
    const char* name;
    QByteArray text;
    QString error;
  } cases[] = {
      {"unknown type", "~xyz~6.lliuq!", "unknown encryption type"},
      {"factory without a reason", "~silent~6.lliuq!", noCrypter},
      {"check text altered", "~mirror~6.llauq!", badCheckBlock},
      {"check block fails to decipher", "~mirror~6.lliuq?", badCheckBlock},
      {"empty check block", "~mirror~0.", badCheckBlock},
      {"control byte in the type", "~st\x01", malformedHeader},
      {"blank in the type", "~s d~", malformedHeader},
      {"letter after the type", "~std~x", malformedHeader},
      {"no digits", "~std~.", malformedHeader},
      {"letter among the digits", "~std~12a", malformedHeader},
      {"CR LF after the opener mark", "~\r\nplatform", malformedHeader},
      {"head never ends", "~" + QByteArray(63, 'a'), malformedHeader},
      {"digits never end", "~std~" + QByteArray(59, '1'), malformedHeader},
      {"check block too long", "~std~257.", malformedHeader},
  };
  for (const auto& c : cases) {
    // A new node for each case: a cipher kept from an earlier one would check the later openers
    // whatever type they name.
    fakeCrypterHolder node;
    const decision d = check(node, c.text);
    EXPECT_GT(d.result, 0) << c.name;
    EXPECT_FALSE(d.crypter) << c.name;
    EXPECT_EQ(d.error, c.error) << c.name;
    EXPECT_EQ(node.held, nullptr) << c.name;
  }
}

TEST(cipherFraming, theLimitsThemselvesAreAccepted) {
  fakeCrypterHolder node;
  // A head of exactly 64 bytes and a check block of 256 bytes wait for their bytes.
  const QByteArray head = "~" + QByteArray(58, 't') + "~256.";
  ASSERT_EQ(head.size(), maxOpenerHead);
  EXPECT_EQ(check(node, head).result, 0);
  EXPECT_EQ(check(node, head + QByteArray(255, 'x')).result, 0);
  // The type is judged only once the check block is whole: the same unknown type still waited at
  // 255 bytes.
  EXPECT_EQ(check(node, head + QByteArray(256, 'x')).error, "unknown encryption type");
}

}  // namespace
}  // namespace quillet
