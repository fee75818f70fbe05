#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "core/passwordCipher.h"

namespace quillet {

TEST(passwordCipher, roundTripsAnyBytes) {
  const QByteArray texts[] = {QByteArray(), QByteArray("name\r\nsJo\r\n"),
                              QByteArray("\0\xff\r\n\\", 5), QByteArray(100000, 'x')};
  for (const QByteArray& text : texts) {
    const QByteArray sealed = passwordCipher::encrypt(text, "inkwell");
    EXPECT_EQ(sealed.size(), text.size() + passwordCipher::overhead);
    EXPECT_EQ(passwordCipher::decrypt(sealed, "inkwell"), text);
  }
}

TEST(passwordCipher, freshNonceEveryTime) {
  const QByteArray a = passwordCipher::encrypt("same", "inkwell");
  const QByteArray b = passwordCipher::encrypt("same", "inkwell");
  EXPECT_NE(a, b);
  EXPECT_NE(a.left(24), b.left(24));
  EXPECT_FALSE(a.contains("same"));
}

TEST(passwordCipher, wrongPasswordOrAlteredTextGivesNothing) {
  const QByteArray sealed = passwordCipher::encrypt("secret settings", QString::fromUtf8("pä55"));
  ASSERT_TRUE(passwordCipher::decrypt(sealed, QString::fromUtf8("pä55")));
  EXPECT_FALSE(passwordCipher::decrypt(sealed, "pa55"));
  EXPECT_FALSE(passwordCipher::decrypt(sealed, ""));
  // One flipped bit anywhere: in the nonce, the tag or the body.
  for (int at : {0, 23, 24, 39, 40, int(sealed.size()) - 1}) {
    QByteArray altered = sealed;
    altered[at] = char(altered[at] ^ 0x01);
    EXPECT_FALSE(passwordCipher::decrypt(altered, QString::fromUtf8("pä55"))) << "byte " << at;
  }
  EXPECT_FALSE(passwordCipher::decrypt(sealed.chopped(1), QString::fromUtf8("pä55")));
  EXPECT_FALSE(passwordCipher::decrypt(sealed.left(passwordCipher::overhead - 1), "pä55"));
  EXPECT_FALSE(passwordCipher::decrypt(QByteArray(), "pä55"));
}

TEST(passwordCipher, sameKeyInEveryCopyOfTheProgram) {
  // A cipher text made with this layout and salt by another run must still open: pinned by a
  // text sealed once with the password "inkwell".
  const QByteArray sealed = QByteArray::fromHex(
      "74e2afbb36ff5c9d544cac7e2c949d3b90abd13d2e81370008ce592cbd28f0b98701d493570663c54c506208a07a"
      "ec");
  EXPECT_EQ(passwordCipher::decrypt(sealed, "inkwell"), QByteArray("Quillet"));
}

TEST(passwordCipher, aDerivedKeyServesLikeItsPassword) {
  const std::shared_ptr<const passwordCipher::key> k = passwordCipher::keyFor("inkwell");
  ASSERT_TRUE(k);
  EXPECT_EQ(passwordCipher::keyFor("inkwell"), k);  // derived once
  const QByteArray text(70000, 'q');
  EXPECT_EQ(passwordCipher::decrypt(passwordCipher::encrypt(text, *k), "inkwell"), text);
  EXPECT_EQ(passwordCipher::decrypt(passwordCipher::encrypt(text, "inkwell"), *k), text);
  const std::shared_ptr<const passwordCipher::key> other = passwordCipher::keyFor("quill");
  ASSERT_TRUE(other);
  EXPECT_FALSE(passwordCipher::decrypt(passwordCipher::encrypt(text, *k), *other));
}

TEST(passwordCipher, aPreparedKeyIsDerivedOnceWhileTheCallerGoesOn) {
  const int before = passwordCipher::derivationCount();
  passwordCipher::prepareKey("parchment");
  passwordCipher::prepareKey("parchment");  // under way already
  // The caller never asks for the key, and still it comes ready: it is derived elsewhere.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!passwordCipher::isKeyDerived("parchment") && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_TRUE(passwordCipher::isKeyDerived("parchment"));
  const std::shared_ptr<const passwordCipher::key> k = passwordCipher::keyFor("parchment");
  ASSERT_TRUE(k);
  EXPECT_EQ(passwordCipher::keyFor("parchment"), k);
  EXPECT_EQ(passwordCipher::derivationCount(), before + 1);
  // The same key as a derivation on the spot gives: a text sealed by another run opens.
  EXPECT_EQ(
      passwordCipher::decrypt(QByteArray::fromHex("25ab313905aa8c06c2fa23df898bfdb1f7bb293cd79"
                                                  "8371284c2b4eb606b91ce93ed4c8613f898380fd2"
                                                  "dc78c1081a"),
                              *k),
      QByteArray("Quillet"));

  // Asked for while it is still being prepared, a key waits for that derivation: still one.
  passwordCipher::prepareKey("vellum");
  EXPECT_TRUE(passwordCipher::keyFor("vellum"));
  EXPECT_TRUE(passwordCipher::isKeyDerived("vellum"));
  EXPECT_EQ(passwordCipher::derivationCount(), before + 2);
  passwordCipher::prepareKey("vellum");  // ready already: nothing more
  EXPECT_EQ(passwordCipher::derivationCount(), before + 2);
}

}  // namespace quillet
