/*
 * Checks that a derived key can be enciphered under another key, kept in a file and handed back to
 * passwordCipher without a new derivation, and that a key which does not fit is refused. The first
 * test works on bytes in memory, the fixture's tests on files in a temporary folder. Ready keys
 * sit in passwordCipher's process-wide cache, so a new run is imitated by calling forgetKey before
 * adopting, and derivationCount read before and after shows whether a derivation took place.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "core/storeKeyWrap.h"
#include "core/testFiles.h"

namespace quillet {
namespace {

TEST(storeKeyWrap, givesTheKeyBackOnlyForItsPasswordUnderItsWrappingKeyAndUnaltered) {
  const auto storeKey = passwordCipher::keyFor("wrap test store");
  const auto wrappingKey = passwordCipher::keyFor("wrap test phrase");
  const auto otherKey = passwordCipher::keyFor("wrap test other");
  ASSERT_TRUE(storeKey && wrappingKey && otherKey);
  const QByteArray kept = storeKeyWrap::wrap(*storeKey, "wrap test store", *wrappingKey);
  // The first eight bytes are probe enough: a key lying in clear at any offset would bring them
  // along.
  EXPECT_FALSE(kept.contains(QByteArray(reinterpret_cast<const char*>(storeKey->data()), 8)));

  const auto back = storeKeyWrap::unwrap(kept, "wrap test store", *wrappingKey);
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, *storeKey);

  QByteArray altered = kept;
  // Flips the lowest bit of the last byte. The length and all other bytes stay as they were, so
  // the refusal must come from the contents.
  altered[altered.size() - 1] = char(altered.back() ^ 1);
  const struct {
    const char* what;
    QByteArray kept;
    QString password;
    // A reference, not a copy: the key pointers above must stay alive until the loop over the
    // table ends.
    const passwordCipher::key& wrapping;
  } refused[] = {
      {"another store password", kept, "wrap test other", *wrappingKey},
      {"another wrapping key", kept, "wrap test store", *otherKey},
      {"an altered byte", altered, "wrap test store", *wrappingKey},
      {"nothing", QByteArray(), "wrap test store", *wrappingKey},
      {"a key kept for nothing", storeKeyWrap::wrap(*storeKey, "", *wrappingKey).left(60), "",
       *wrappingKey},
  };
  for (const auto& c : refused)
    EXPECT_FALSE(storeKeyWrap::unwrap(c.kept, c.password, c.wrapping)) << c.what;
}

class storeKeyWrapFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(testFiles::writeFile(store, passwordCipher::encrypt("name\r\nsJo\r\n", password)));
  }
  // Declared before `kept` and `store`, which are built from it: members are initialized in the
  // order of their declaration.
  QTemporaryDir dir;
  const QString kept = dir.filePath("identity key");
  const QString store = dir.filePath("identity");
  const QString password = "kept store password";
  const QString phrase = "kept pass phrase";
};

TEST_F(storeKeyWrapFiles, aKeptKeySparesTheDerivationAndOpensTheStore) {
  ASSERT_TRUE(storeKeyWrap::keep(kept, password, phrase));
  EXPECT_EQ(testFiles::modeOf(kept), 0600);
  const QByteArray first = testFiles::readFile(kept);
  // Kept already: the file stays as it is.
  ASSERT_TRUE(storeKeyWrap::keep(kept, password, phrase));
  EXPECT_EQ(testFiles::readFile(kept), first);

  // As in a new run, which has derived the pass phrase's key and nothing else.
  passwordCipher::forgetKey(password);
  // keep left the pass phrase's key ready and only the store's was forgotten, so adopting has no
  // reason to derive anything and the count must stand still.
  const int before = passwordCipher::derivationCount();
  ASSERT_TRUE(storeKeyWrap::adoptKept(kept, password, phrase, store));
  EXPECT_EQ(passwordCipher::derivationCount(), before);
  EXPECT_TRUE(passwordCipher::isKeyDerived(password));
  EXPECT_EQ(passwordCipher::decrypt(testFiles::readFile(store), password), "name\r\nsJo\r\n");
  // Opening the store is not the only proof: the adopted key must also equal what deriveKey gives
  // for the same password.
  EXPECT_EQ(*passwordCipher::keyFor(password), *passwordCipher::deriveKey(password));
}

TEST_F(storeKeyWrapFiles, aKeyThatDoesNotFitIsNotTaken) {
  ASSERT_TRUE(storeKeyWrap::keep(kept, password, phrase));
  passwordCipher::forgetKey(password);
  const QString elsewhere = dir.filePath("other");
  // For the third row below: the kept key deciphers and belongs to the password, so only trying it
  // on this store can turn it down.
  ASSERT_TRUE(testFiles::writeFile(elsewhere, passwordCipher::encrypt("x", "another password")));
  const struct {
    const char* what;
    QString keptFile, storePassword, wrappingPassword, storeFile;
  } cases[] = {
      {"the store's password changed", kept, "another password", phrase, store},
      {"the pass phrase changed", kept, password, "another phrase", store},
      {"a store the key does not open", kept, password, phrase, elsewhere},
      {"no key kept", dir.filePath("none"), password, phrase, store},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(
        storeKeyWrap::adoptKept(c.keptFile, c.storePassword, c.wrappingPassword, c.storeFile))
        << c.what;
    // Asked after each row, so that a key wrongly taken shows at the row that let it in.
    EXPECT_FALSE(passwordCipher::isKeyDerived(password)) << c.what;
  }
  // A changed pass phrase keeps the key anew under its own.
  ASSERT_TRUE(storeKeyWrap::keep(kept, password, "another phrase"));
  passwordCipher::forgetKey(password);
  EXPECT_TRUE(storeKeyWrap::adoptKept(kept, password, "another phrase", store));
}

TEST_F(storeKeyWrapFiles, aKeptPassPhraseKeyStartsWithoutAnyDerivation) {
  const QString keptPass = dir.filePath("pass phrase key");
  ASSERT_TRUE(storeKeyWrap::keepPassPhrase(keptPass, phrase));
  EXPECT_EQ(testFiles::modeOf(keptPass), 0600);
  const auto phraseKey = passwordCipher::keyFor(phrase);
  ASSERT_TRUE(phraseKey);
  const QByteArray first = testFiles::readFile(keptPass);
  EXPECT_FALSE(first.contains(QByteArray(reinterpret_cast<const char*>(phraseKey->data()), 8)));
  EXPECT_FALSE(first.contains(phrase.toUtf8()));
  ASSERT_TRUE(storeKeyWrap::keepPassPhrase(keptPass, phrase));
  EXPECT_EQ(testFiles::readFile(keptPass), first);

  // Ready already: nothing to take.
  EXPECT_FALSE(storeKeyWrap::adoptKeptPassPhrase(keptPass, phrase));

  // A new run: the pass phrase's key, then the store's under it, without deriving either.
  ASSERT_TRUE(storeKeyWrap::keep(kept, password, phrase));
  passwordCipher::forgetKey(phrase);
  passwordCipher::forgetKey(password);
  const int before = passwordCipher::derivationCount();
  // The order matters: adoptKept derives the wrapping key when it is not ready, so the pass
  // phrase's key has to be adopted first for the count to stay the same.
  ASSERT_TRUE(storeKeyWrap::adoptKeptPassPhrase(keptPass, phrase));
  ASSERT_TRUE(storeKeyWrap::adoptKept(kept, password, phrase, store));
  EXPECT_EQ(passwordCipher::derivationCount(), before);
  EXPECT_EQ(*passwordCipher::keyFor(phrase), *passwordCipher::deriveKey(phrase));
  EXPECT_EQ(passwordCipher::decrypt(testFiles::readFile(store), password), "name\r\nsJo\r\n");

  // Another pass phrase, a damaged file or none: nothing taken, the key is derived as before.
  QByteArray altered = first;
  altered[10] = char(altered[10] ^ 1);
  const QString damaged = dir.filePath("damaged");
  ASSERT_TRUE(testFiles::writeFile(damaged, altered));
  // The last row offers the file written by keep. It does hold the key of `password`, but
  // enciphered under the pass phrase's key, so the right key in the wrong kind of file must be
  // refused too.
  const struct {
    const char* what;
    QString keptFile, passPhrase;
  } refused[] = {
      {"another pass phrase", keptPass, "another phrase"},
      {"a damaged file", damaged, phrase},
      {"no file", dir.filePath("none"), phrase},
      {"the store's kept key", kept, password},
  };
  // Keys are cached for the whole process, and an earlier test may have derived one of these.
  for (const auto& c : refused) passwordCipher::forgetKey(c.passPhrase);
  // With these keys forgotten, false can only come from the file; a key that is ready gives false
  // as well, as seen above.
  for (const auto& c : refused) {
    EXPECT_FALSE(storeKeyWrap::adoptKeptPassPhrase(c.keptFile, c.passPhrase)) << c.what;
    EXPECT_FALSE(passwordCipher::isKeyDerived(c.passPhrase)) << c.what;
  }
  // A changed pass phrase keeps its own key in place of the old one.
  ASSERT_TRUE(storeKeyWrap::keepPassPhrase(keptPass, "another phrase"));
  passwordCipher::forgetKey("another phrase");
  EXPECT_TRUE(storeKeyWrap::adoptKeptPassPhrase(keptPass, "another phrase"));
  // The loop above forgot the key of `phrase` and nothing has brought it back, so false here means
  // that the file no longer holds it.
  EXPECT_FALSE(storeKeyWrap::adoptKeptPassPhrase(keptPass, phrase));
}

}  // namespace
}  // namespace quillet
