/*
 * Checks the preferences store through the file it leaves on disk as well as through its getters.
 * A first open must write the full defaults table, a second open must read it back without saving,
 * and a partial file must be completed without losing what it held. The expected file is spelled
 * out in full, so the order of the entries, their type letters and the escaping of records are all
 * fixed by it.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "core/SerializableStuff.h"
#include "core/TextAttributes.h"
#include "core/ZQprefs.h"
#include "core/notifyParams.h"
#include "core/startupItemsState.h"
#include "core/testFiles.h"
#include "core/testSettingsRecords.h"

namespace quillet {
namespace {

class ZQprefsTest : public ::testing::Test {
 protected:
  // The sub-folder comes from the store's constructor, which is given only the folder above it.
  QString file() const { return dir.filePath("Preferences/preferences"); }
  // A fixture member, so it exists before a test body opens a store; the record keys can only be
  // read back once their factories are registered.
  testSettingsRecords factory;
  QTemporaryDir dir;
};

// Records stand on one line, their own line ends escaped as backslash-n. A style's lines: font,
// size, red, green, blue, bold, italic, underlined, then the flags of bold, font, italic, size,
// colour and underlined.
const QByteArray kDefaultsFile =
    "notifyMail\r\nonotifyParams.bf\\nbt\\nbf\\nbt\\nsQuillet Continue\\ni75\\n\r\n"
    "notifyAlert\r\nonotifyParams.bt\\nbt\\nbf\\nbt\\nsQuillet New\\ni90\\n\r\n"
    "sendSoundActive\r\nbt\r\n"
    "sendSound\r\nsQuillet Send\r\n"
    "sendSoundVolume\r\ni75\r\n"
    "hangupSoundActive\r\nbt\r\n"
    "hangupSound\r\nsQuillet Hang Up\r\n"
    "hangupSoundVolume\r\ni75\r\n"
    "confirmDelete\r\nbt\r\n"
    "reloadSounds\r\nbf\r\n"
    "styleMessageText\r\noTextAttributes.sGeneva\\ni11\\ni0\\ni0\\ni0\\nbf\\nbf\\nbf\\n"
    "i0\\ni0\\ni0\\ni0\\ni1\\ni1\\n\r\n"
    "styleMessageList\r\noTextAttributes.sGeneva\\ni11\\ni0\\ni0\\ni0\\nbf\\nbf\\nbf\\n"
    "i0\\ni0\\ni0\\ni0\\ni1\\ni1\\n\r\n"
    "styleDestList\r\noTextAttributes.sGeneva\\ni11\\ni0\\ni0\\ni0\\nbf\\nbf\\nbf\\n"
    "i0\\ni0\\ni0\\ni0\\ni1\\ni1\\n\r\n"
    "startupState\r\nostus.bt\\nbt\\n\r\n"
    "quitOptions\r\ni1\r\n"
    "sortlast\r\nbf\r\n"
    "styleHeader\r\noTextAttributes.sGeneva\\ni11\\ni0\\ni0\\ni255\\nbf\\nbf\\nbf\\n"
    "i1\\ni1\\ni1\\ni1\\ni0\\ni1\\n\r\n"
    "styleWebLink\r\noTextAttributes.sGeneva\\ni11\\ni0\\ni255\\ni0\\nbf\\nbf\\nbt\\n"
    "i1\\ni1\\ni1\\ni1\\ni0\\ni0\\n\r\n"
    "styleSpellError\r\noTextAttributes.sGeneva\\ni11\\ni200\\ni0\\ni200\\nbf\\nbf\\nbt\\n"
    "i1\\ni1\\ni1\\ni1\\ni0\\ni0\\n\r\n"
    "stylePrintBody\r\noTextAttributes.sGeneva\\ni11\\ni0\\ni0\\ni0\\nbf\\nbf\\nbf\\n"
    "i0\\ni0\\ni0\\ni0\\ni0\\ni0\\n\r\n"
    "stylePrintHeader\r\noTextAttributes.sGeneva\\ni9\\ni0\\ni0\\ni255\\nbf\\nbf\\nbt\\n"
    "i0\\ni0\\ni0\\ni0\\ni0\\ni0\\n\r\n"
    "copyWithStyle\r\nbt\r\n"
    "returnSends\r\nbt\r\n"
    "findMatchCase\r\nbf\r\n"
    "findSubjectsOnly\r\nbf\r\n"
    "pageSetup\r\ns\r\n"
    "autoSpell\r\nbt\r\n"
    "delAfterSend\r\nbt\r\n"
    "saveZibBacks\r\nbf\r\n"
    "showZBsend\r\nbt\r\n"
    "firstAutoDelete\r\nbt\r\n"
    "selectAllRecipients\r\nbf\r\n"
    "archiveOnHangup\r\nbf\r\n"
    "keptTextLimitMB\r\ni1024\r\n"
    "trashOptions\r\ni720\r\n"
    "logLevel\r\ni4\r\n"
    "reminderDefault\r\nsd1.2\r\n"
    "colWwho\r\ni120\r\n"
    "colwFolder\r\ni90\r\n"
    "colwDate\r\ni120\r\n"
    "showTimestamps\r\nbf\r\n"
    "showRecipients\r\nbf\r\n"
    "showWindowArchivesNote\r\nbt\r\n"
    "showFunnies\r\nbt\r\n"
    "identityPass\r\nsinkwell\r\n";

TEST_F(ZQprefsTest, firstOpenWritesEveryDefaultInOrder) {
  ZQprefs store(dir.path());
  EXPECT_EQ(testFiles::readFile(file()), kDefaultsFile);
  EXPECT_EQ(store.len(), 45);
  EXPECT_EQ(store.get("identityPass").toString(), fileHash::defaultStorePassword);

  // Every record is a separate one: the spelling style was copied from the link style.
  const auto link = store.get("styleWebLink").as<TextAttributes>();
  const auto spell = store.get("styleSpellError").as<TextAttributes>();
  ASSERT_TRUE(link && spell);
  // styleD starts as a copy of the link style and then changes its colour; the link must still be
  // green afterwards.
  EXPECT_EQ(link->theColor, (color{0, 255, 0}));
  EXPECT_EQ(spell->theColor, (color{200, 0, 200}));
  // Compares the objects, not their contents. Both keys are made by styleA and hold equal values,
  // but a shared object would let a change to one style alter the other.
  EXPECT_NE(store.get("styleMessageText").toObject(), store.get("styleMessageList").toObject());
}

TEST_F(ZQprefsTest, reopeningReadsTheRecordsAndWritesNothing) {
  { ZQprefs first(dir.path()); }
  // Taken after the first store has gone out of scope, so whatever it wrote is already on disk.
  const ino_t before = testFiles::inodeOf(file());
  ZQprefs store(dir.path());
  EXPECT_EQ(testFiles::inodeOf(file()), before);  // a save would have put a new file in its place
  const auto alert = store.get("notifyAlert").as<notifyParams>();
  ASSERT_TRUE(alert);
  // Compared by value, since this record was rebuilt from its line in the file and is a different
  // object from the one first written.
  EXPECT_EQ(*alert, notifyParams(true, true, false, true, "Quillet New", 90));
  const auto startup = store.get("startupState").as<startupItemsState>();
  ASSERT_TRUE(startup);
  EXPECT_EQ(*startup, startupItemsState(true, true));
  EXPECT_EQ(store.get("stylePrintHeader").as<TextAttributes>()->size, 9);
  EXPECT_EQ(testFiles::readFile(file()), kDefaultsFile);
}

// The file starts with one key of the table, holding 2 where the default is 1, and one key the
// table lacks. Both must survive, in their old places, with the missing defaults following from
// notifyMail on.
TEST_F(ZQprefsTest, missingKeysTakeTheirDefaultsAndUnknownKeysStay) {
  ASSERT_TRUE(testFiles::writeFile(file(), "quitOptions\r\ni2\r\nsomethingOld\r\nsx\r\n"));
  ZQprefs store(dir.path());
  EXPECT_EQ(store.get("logLevel").toInt(), 4);
  EXPECT_EQ(store.get("quitOptions").toInt(), 2);
  const QByteArray written = testFiles::readFile(file());
  EXPECT_TRUE(written.startsWith("quitOptions\r\ni2\r\nsomethingOld\r\nsx\r\nnotifyMail\r\n"));
  // 45 defaults and the one unknown key; quitOptions is already among the 45 and is not added
  // twice.
  EXPECT_EQ(store.len(), 46);
}

TEST_F(ZQprefsTest, knowsWhichKeysItsDefaultsHold) {
  ZQprefs store(dir.path());
  // Letter case does not matter, so "LOGLEVEL" finds logLevel.
  for (const char* key : {"logLevel", "LOGLEVEL", "styleSpellError", "identityPass"})
    EXPECT_TRUE(store.isDefaultKey(key)) << key;
  // The empty key, a key of the network settings, an unknown key and a known key with a trailing
  // space must all be refused; the last shows that keys are not trimmed before they are compared.
  for (const char* key : {"", "netPass", "somethingOld", "logLevel "})
    EXPECT_FALSE(store.isDefaultKey(key)) << key;
}

}  // namespace
}  // namespace quillet
