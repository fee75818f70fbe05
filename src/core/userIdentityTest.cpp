/*
 * Runs userIdentity against an identity file in a temporary folder, with a scripted dialog in
 * place of the person. Each open() builds a fresh store on the same folder, so a second one in a
 * test stands for the next run of the program and sees just what was saved. A separate fileHash
 * reads or writes the file beside the store, which shows what is on disk and not what the store
 * holds in memory. The dialog's count of showings runs on across the stores of one test.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "core/OSuserName.h"
#include "core/testFiles.h"
#include "core/userIdentity.h"

namespace quillet {
namespace {

using namespace testFiles;

// A name dialog that answers as told and remembers what it was shown.
struct fakeDialog {
  bool accept = true;
  QString answer;  // empty: accept the proposal as it stands
  int shown = 0;
  QString proposed, title;

  userIdentity::nameDialog function() {
    return [this](QString& name, const QString& t) {
      ++shown;
      proposed = name;
      title = t;
      if (accept && !answer.isEmpty()) name = answer;
      return accept;
    };
  }
};

class userIdentityTest : public ::testing::Test {
 protected:
  QString file() const { return dir.filePath("identity"); }
  std::unique_ptr<userIdentity> open(const QString& storePassword = "inkwell") {
    return std::make_unique<userIdentity>(dir.path(), dialog.function(), storePassword);
  }
  // Writes an identity file holding `pairs`, enciphered with `storePassword`.
  void writeIdentity(const std::vector<std::pair<QString, variant>>& pairs,
                     const QString& storePassword = "inkwell") {
    fileHash raw(file());
    raw.storePassword = storePassword;
    for (const auto& [key, value] : pairs) raw.set(key, value);
    raw.saveEncrypted();
  }
  fakeDialog dialog;
  // Stores are locals of the tests, so their destructors, which may still write, run before the
  // folder is removed.
  QTemporaryDir dir;
};

TEST_F(userIdentityTest, firstRunAsksForTheNameAndWritesAnEncipheredIdentity) {
  auto store = open();
  EXPECT_EQ(dialog.shown, 1);
  EXPECT_EQ(dialog.proposed, OSuserName::OSUserName());
  EXPECT_EQ(dialog.title, "");
  EXPECT_TRUE(store->firstLaunch);
  EXPECT_FALSE(store->userCancel);
  EXPECT_EQ(store->get("name").toString(), dialog.proposed);
  EXPECT_FALSE(store->defined("appVersion"));

  const QByteArray bytes = readFile(file());
  ASSERT_FALSE(bytes.isEmpty());
  for (const char* plain : {"name", "usePassword", "passTime"})
    EXPECT_FALSE(bytes.contains(plain)) << plain;

  // Read back with its key, the file holds the name and the seven lock keys at their defaults.
  fileHash raw(file());
  // No storePassword is set, so this read relies on open()'s default being the one a fileHash
  // starts with.
  raw.loadEncrypted();
  EXPECT_EQ(raw.len(), 8);
  EXPECT_EQ(raw.get("name").toString(), dialog.proposed);
  EXPECT_EQ(raw.get("password"), variant(QString()));
  for (const char* key : {"usePassword", "onLaunch", "onLaunchOnce", "onInactive", "onHiding"})
    EXPECT_EQ(raw.get(key), variant(false)) << key;
  EXPECT_EQ(raw.get("passTime"), variant(int32_t{0}));

  // With another key nothing reads, and the store asks for a name as on a first run.
  fileHash wrong(file());
  wrong.storePassword = "quillet";
  wrong.loadEncrypted();
  EXPECT_EQ(wrong.len(), 0);
  dialog.answer = "Ann Other";
  auto other = open("quillet");
  EXPECT_EQ(dialog.shown, 2);
  EXPECT_EQ(other->get("name").toString(), "Ann Other");
}

TEST_F(userIdentityTest, cancellingTheFirstRunStoresNothingAndAsksAgainNextTime) {
  dialog.accept = false;
  auto store = open();
  EXPECT_TRUE(store->userCancel);
  // The constructor returns on a cancel before it adds the defaults, so no save has made the file.
  EXPECT_FALSE(QFile::exists(file()));
  store.reset();
  dialog.accept = true;
  dialog.answer = "Ann";
  store = open();
  EXPECT_EQ(dialog.shown, 2);
  EXPECT_FALSE(store->userCancel);
  EXPECT_TRUE(store->firstLaunch);
  EXPECT_EQ(store->get("name").toString(), "Ann");
}

TEST_F(userIdentityTest, withoutADialogAFirstRunCountsAsCancelled) {
  userIdentity store(dir.path(), nullptr);
  EXPECT_TRUE(store.userCancel);
  EXPECT_FALSE(QFile::exists(file()));
}

TEST_F(userIdentityTest, laterRunsReadTheFileAndAddOnlyWhatIsMissing) {
  dialog.answer = "Ann";
  open();
  // The inode tells a rewrite from an untouched file as long as a save puts a new file in the old
  // one's place.
  const ino_t complete = inodeOf(file());
  auto store = open();
  EXPECT_EQ(dialog.shown, 1);
  EXPECT_FALSE(store->firstLaunch);
  EXPECT_EQ(inodeOf(file()), complete);  // nothing written

  writeIdentity({{"name", "Bob"}, {"usePassword", true}, {"appVersion", "5.0"}});
  // The new store reads the file before the old one is destroyed; the old one changed nothing, so
  // it has no held-back save that could overwrite these pairs.
  store = open();
  EXPECT_EQ(dialog.shown, 1);
  EXPECT_FALSE(store->firstLaunch);
  EXPECT_EQ(store->get("name").toString(), "Bob");
  EXPECT_EQ(store->get("usePassword"), variant(true));
  fileHash raw(file());
  raw.loadEncrypted();
  EXPECT_EQ(raw.get("passTime"), variant(int32_t{0}));
  EXPECT_EQ(raw.get("name").toString(), "Bob");
  // Three pairs were written and six defaults were missing: password, passTime and four of the
  // five flags, so 3 + 6 = 9.
  EXPECT_EQ(raw.len(), 9);
}

TEST_F(userIdentityTest, theLockPasswordIsKeptAsAnArgon2idString) {
  dialog.answer = "Ann";
  auto store = open();
  EXPECT_TRUE(store->checkPassword(""));  // no password: only the empty text
  EXPECT_FALSE(store->checkPassword("secret"));

  EXPECT_FALSE(store->setPassword(""));
  ASSERT_TRUE(store->setPassword("sécret 1"));
  const QString stored = store->get("password").toString();
  EXPECT_TRUE(stored.startsWith("$argon2id$")) << stored.toStdString();
  EXPECT_TRUE(store->checkPassword("sécret 1"));
  // Cases near the right one: empty, cut short, with a space added and in capitals; input is
  // neither trimmed nor folded.
  for (const char* wrong : {"", "sécret", "sécret 1 ", "SÉCRET 1"})
    EXPECT_FALSE(store->checkPassword(QString::fromUtf8(wrong))) << wrong;

  auto reopened = open();  // saved at once
  EXPECT_TRUE(reopened->checkPassword("sécret 1"));
  reopened->setSave("usePassword", true);
  reopened->clearPassword();
  EXPECT_EQ(reopened->get("password"), variant(QString()));
  EXPECT_EQ(reopened->get("usePassword"), variant(false));
  EXPECT_FALSE(open()->checkPassword("sécret 1"));
}

TEST_F(userIdentityTest, aClearTextPasswordOfOldIsCheckedOnceThenStoredHashed) {
  writeIdentity({{"name", "Ann"}, {"password", "hunter2"}, {"usePassword", true}});
  auto store = open();
  // The stored text has no Argon2id prefix, so it is compared as text, and a mere beginning of it
  // must fail.
  EXPECT_FALSE(store->checkPassword("hunter"));
  EXPECT_EQ(store->get("password").toString(), "hunter2");  // a wrong guess changes nothing
  EXPECT_TRUE(store->checkPassword("hunter2"));
  EXPECT_TRUE(store->get("password").toString().startsWith("$argon2id$"));
  auto reopened = open();
  EXPECT_TRUE(reopened->get("password").toString().startsWith("$argon2id$"));
  // This check now goes through crypto_pwhash_str_verify, since the reopened store holds the hash.
  EXPECT_TRUE(reopened->checkPassword("hunter2"));
  EXPECT_FALSE(reopened->checkPassword("hunter"));
}

}  // namespace
}  // namespace quillet
