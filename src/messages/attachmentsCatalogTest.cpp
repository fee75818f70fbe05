/*
 * Checks the attachments catalog from building to use. Real files in temporary folders are turned
 * into catalog text, hand-written texts are parsed, and the results are read back through lookups,
 * the top-level list, name decoding and date setting. Where whole texts are compared, the order in
 * which keys were first set counts as much as their values. The icon source is shared by the whole
 * process, so the tests that build from files swap in fixed icon texts while they run. The last
 * test takes a catalog through the typed record form, with a factory registered beforehand.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <QTemporaryDir>

#include "core/SerializableStuff.h"
#include "core/dateUtilities.h"
#include "core/serializableFactory.h"
#include "core/stringUtilities.h"
#include "messages/attachmentsCatalog.h"
#include "messages/attachmentsTestFiles.h"

namespace quillet {
namespace {

using attachmentsTest::setModified;
using attachmentsTest::writeFile;

// Icons by kind, so that the catalog's text does not depend on the desktop's icons.
class plainIcons {
 public:
  // Installing a source hands back the one it replaces, which is kept so that the destructor can
  // restore it. Without that, later tests in the same process would go on getting these texts.
  plainIcons()
      : previous(attachmentsCatalog::setIconSource([](const QFileInfo& item) {
          return item.isDir() ? QString("FOLDER") : QString("FILE");
        })) {}
  ~plainIcons() { attachmentsCatalog::setIconSource(std::move(previous)); }

 private:
  attachmentsCatalog::iconSource previous;
};

// The creation date of a new file cannot be chosen by the test, so it is read from the file, with
// the same fallback to the modification date that the catalog uses.
QString created(const QString& path) {
  const QFileInfo info(path);
  const QDateTime born = info.birthTime().isValid() ? info.birthTime() : info.lastModified();
  return stringUtilities::doubleToString(dateUtilities::dateTimeToTotalSeconds(born));
}

TEST(attachmentsCatalog, buildsTheExactTextOfAFileAndAFolderHoldingAFile) {
  plainIcons icons;
  QTemporaryDir dir;
  const QString file = dir.filePath("a.txt"), folder = dir.filePath("Ordner"),
                inner = dir.filePath("Ordner/é.txt");
  writeFile(file, "hello");
  QDir().mkdir(folder);
  // An empty file has size "0", while a folder has the empty text; the expected text below holds
  // both.
  writeFile(inner, "");
  ::chmod(QFile::encodeName(file).constData(), 0640);
  ::chmod(QFile::encodeName(inner).constData(), 0755);
  setModified(file, 1000000000);  // 2001-09-09 01:46:40 UTC
  setModified(inner, 1000000001);
  // Set after the inner file was created, because adding an entry to a folder renews the folder's
  // own modification date.
  setModified(folder, 1000000002);

  attachmentsCatalog catalog;
  // The last -1, -1, 1 entry puts the inner file into the item at index 1, the folder, and comes
  // out as folderID2.1.
  catalog.buildFromDictionary({file, folder, inner}, {-1, -1, 1});
  EXPECT_FALSE(catalog.missingFile);
  // Dates count from 1904, so 1000000000 becomes 1000000000 + 2082844800 = 3082844800. An icon's
  // text is written just before the first entry that uses it: entry 2 shares FILE with entry 0, so
  // it gets only icn_index2.0.
  const QString expected =
      "count.3"
      ":name0.YS50eHQ=:created0." +
      created(file) +
      ":modified0.3082844800"
      ":nameEncoding0.134217984:size0.5:carbonPermissions0.640:icon0.FILE:icn_index0.0"
      ":name1.T3JkbmVy:created1." +
      created(folder) +
      ":modified1.3082844802"
      ":nameEncoding1.134217984:size1.:icon1.FOLDER:icn_index1.1"
      ":name2.w6kudHh0:created2." +
      created(inner) +
      ":modified2.3082844801"
      ":nameEncoding2.134217984:folderID2.1:size2.0:carbonPermissions2.755:icn_index2.0"
      ":icon_count.2";
  EXPECT_EQ(catalog.serialize(), expected);
  EXPECT_EQ(catalog.getFileName("2"), QString("é.txt"));
}

TEST(attachmentsCatalog, countsAMissingItemButWritesNothingForIt) {
  plainIcons icons;
  QTemporaryDir dir;
  writeFile(dir.filePath("a"), "x");
  writeFile(dir.filePath("c"), "y");
  attachmentsCatalog catalog;
  // The missing item sits in the middle to show that indexes are not closed up: "c" stays entry 2,
  // and index 1 is left as a gap.
  catalog.buildFromDictionary({dir.filePath("a"), dir.filePath("gone"), dir.filePath("c")},
                              {-1, -1, -1});
  EXPECT_TRUE(catalog.missingFile);
  EXPECT_EQ(catalog.value("count"), "3");
  EXPECT_FALSE(catalog.has("name1"));
  EXPECT_FALSE(catalog.has("size1"));
  EXPECT_EQ(catalog.value("icon_count"), "1");  // the two files share their icon

  attachmentsCatalog empty;
  empty.buildFromDictionary({}, {});
  EXPECT_EQ(empty.serialize(), "count.0:icon_count.0");
}

TEST(attachmentsCatalog, readsEveryTextAsItComes) {
  attachmentsCatalog catalog;
  // Pairs are split at ":" and then at their first ".", so offset0 keeps "1.5". The piece without
  // a dot and the empty piece between the two colons are dropped, which leaves four pairs.
  EXPECT_TRUE(catalog.unserialize("count.2:size1.:nodot:offset0.1.5::name0.YQ=="));
  EXPECT_EQ(catalog.catalog.Count(), 4);
  // A lookup gives empty text for a missing key too, so only has() tells a folder's empty size
  // from no size at all.
  EXPECT_TRUE(catalog.has("size1"));
  EXPECT_EQ(catalog.value("size1"), "");
  EXPECT_EQ(catalog.value("offset0"), "1.5");
  EXPECT_FALSE(catalog.has("nodot"));
  EXPECT_EQ(catalog.serialize(), "count.2:size1.:offset0.1.5:name0.YQ==");

  attachmentsCatalog copy;
  copy.unserialize(catalog.serialize());
  EXPECT_EQ(copy.serialize(), catalog.serialize());
  // Parsing starts from a fresh dictionary, so even an empty text clears the pairs read before.
  EXPECT_TRUE(copy.unserialize(""));
  EXPECT_EQ(copy.catalog.Count(), 0);
  EXPECT_EQ(copy.serialize(), "");
}

TEST(attachmentsCatalog, keepsOnlyTheFormatsKeysOfTheEntriesAnUnpackingTakes) {
  struct keyCase {
    const char* key;
    bool kept;
  };
  // Words match in any case, and leading zeros go before the limit is checked: 0000010000 becomes
  // 10000, one past the last index, 9999. More than nine digits are refused before conversion,
  // which could overflow. The last key ends in an Arabic-Indic digit, which counts as part of the
  // word and not as an index.
  for (const keyCase& c : std::vector<keyCase>{{"count", true},
                                               {"icon_count", true},
                                               {"Compressed", true},
                                               {"name0", true},
                                               {"NAMEENCODING9999", true},
                                               {"folderID00042", true},
                                               {"icon9999", true},
                                               {"bundle_len7", true},
                                               {"name10000", false},
                                               {"icon10000", false},
                                               {"size0000010000", false},
                                               {"name99999999999999999999", false},
                                               {"name", false},
                                               {"count3", false},
                                               {"junk", false},
                                               {"junk1", false},
                                               {"name\u0663", false}}) {
    attachmentsCatalog catalog;
    catalog.unserialize(QString::fromUtf8(c.key) + ".v");
    EXPECT_EQ(catalog.catalog.Count(), c.kept ? 1 : 0) << c.key;
  }
  // One entry's pair written with its index padded is kept once, where the entry is read.
  attachmentsCatalog padded;
  // All three spellings become name5, and each later value replaces the one before, so "c"
  // remains.
  padded.unserialize("name5.a:name05.b:name005.c:folderID00042.d");
  EXPECT_EQ(padded.catalog.Count(), 2);
  EXPECT_EQ(padded.value("name5"), "c");
  EXPECT_TRUE(padded.has("folderID42"));

  // A catalog that names far more entries than may be taken, with keys of no meaning between
  // them, holds the pairs of the entries taken and no more.
  QString text = "count.50001";
  for (int i = 0; i < 50001; ++i) text += QString(":name%1.YQ==:size%1.3:x%1y.z").arg(i);
  attachmentsCatalog catalog;
  catalog.unserialize(text);
  // One count, plus a name and a size for each index from 0 to 9999, makes 20001 pairs. The
  // count's own value is not cut here; topLevelItems() does that.
  EXPECT_EQ(catalog.catalog.Count(), 1 + 2 * attachmentsCatalog::maxEntries);
  EXPECT_EQ(catalog.value("count"), "50001");
  EXPECT_TRUE(catalog.has("size9999"));
}

TEST(attachmentsCatalog, topLevelItemsKeepWhatAListOfTheItemsShows) {
  attachmentsCatalog catalog;
  // Entry 2 lies in a folder and entry 7 is beyond the count of 4, so both are left out. Entry 0
  // brings icon1 along through its icon index, and icons keep their numbers. Entry 3 has no icon
  // index and keeps just its name.
  catalog.unserialize(
      "count.4:name0.YQ==:nameEncoding0.134217984:size0.3:modified0.5:icn_index0.1:"
      "name1.ZA==:nameEncoding1.0:size1.:icn_index1.0:name2.Yg==:folderID2.1:icn_index2.1:"
      "icon0.FOLDER:icon1.PAGE:icon_count.2:name3.Yw==:offset3.0:name7.eg==");
  // A UTF-8 name needs no encoding: a missing one reads as UTF-8.
  EXPECT_EQ(catalog.topLevelItems()->serialize(),
            "count.4:name0.YQ==:icn_index0.1:icon1.PAGE:"
            "name1.ZA==:nameEncoding1.0:icn_index1.0:icon0.FOLDER:name3.Yw==");
  // The count claimed is cut to what a catalog may hold.
  catalog.unserialize("count.99999:name0.YQ==");
  EXPECT_EQ(catalog.topLevelItems()->serialize(), "count.10000:name0.YQ==");
  // Without a count no entry is listed, although name0 is there.
  catalog.unserialize("name0.YQ==");
  EXPECT_EQ(catalog.topLevelItems()->serialize(), "count.0");
}

TEST(attachmentsCatalog, decodesNamesByTheirEncoding) {
  attachmentsCatalog catalog;
  // The same letter in three encodings: bytes C3 A9 for entries 0 and 1, E9 for entry 2 and 8E for
  // entry 3.
  catalog.unserialize(
      "name0.w6k=:nameEncoding0.134217984:name1.w6k=:name2.6Q==:nameEncoding2.513"
      ":name3.jg==:nameEncoding3.0");
  EXPECT_EQ(catalog.getFileName("0"), QString("é"));
  EXPECT_EQ(catalog.getFileName("1"), QString("é"));  // no encoding: the system's, UTF-8
  EXPECT_EQ(catalog.getFileName("2"), QString("é"));  // ISO Latin-1
  EXPECT_EQ(catalog.getFileName("3"), QString("é"));  // MacRoman, from an older peer
  EXPECT_EQ(catalog.getFileName("4"), QString());
}

TEST(attachmentsCatalog, givesAnItemItsModificationDateButNeverThroughALink) {
  QTemporaryDir dir;
  const QString file = dir.filePath("f"), link = dir.filePath("l");
  writeFile(file, "x");
  setModified(file, 5);
  ASSERT_EQ(::symlink("f", QFile::encodeName(link).constData()), 0);
  attachmentsCatalog catalog;
  // The second date is far beyond the year 9999, the latest accepted, so entry 2 is refused like
  // entry 9, which has no date.
  catalog.unserialize("modified0.3082844800:modified2.99999999999999999");
  EXPECT_TRUE(catalog.setFileAttributes(file, "0"));
  EXPECT_EQ(QFileInfo(file).lastModified().toSecsSinceEpoch(), 1000000000);
  EXPECT_FALSE(catalog.setFileAttributes(file, "2"));
  EXPECT_FALSE(catalog.setFileAttributes(file, "9"));
  // Put back to 5 so that a date written through the link would show up as 1000000000.
  setModified(file, 5);
  catalog.setFileAttributes(link, "0");  // dates the link itself, if anything
  EXPECT_EQ(QFileInfo(file).lastModified().toSecsSinceEpoch(), 5);
}

class catalogFactory : public serializableFactory {
 public:
  catalogFactory() { SerializableStuff::RegisterSerializableFactory("attachmentsCatalog", this); }
  // Tags are compared without regard to case, and any other tag gets null.
  std::shared_ptr<Serializable> serializableFactoryNew(const QString& tag) override {
    if (tag.compare("attachmentsCatalog", Qt::CaseInsensitive) != 0) return nullptr;
    return std::make_shared<attachmentsCatalog>();
  }
};

TEST(attachmentsCatalog, travelsAsARecordThroughAFactory) {
  // Registers itself on construction, so it comes before the record is read back and stays alive
  // until the end of the test.
  catalogFactory factory;
  auto catalog = std::make_shared<attachmentsCatalog>();
  catalog->unserialize("count.1:name0.YQ==:size0.3");
  QString line;
  ASSERT_TRUE(SerializableStuff::variantToTypedString(variant(catalog), line));
  // The catalog's own dots and colons stand in the record unescaped.
  EXPECT_EQ(line, "oattachmentsCatalog.count.1:name0.YQ==:size0.3");
  variant back;
  ASSERT_TRUE(SerializableStuff::typedStringToVariant(line, back));
  auto read = back.as<attachmentsCatalog>();
  ASSERT_TRUE(read);
  // Only the pairs travel; missingFile is not part of the text.
  EXPECT_EQ(read->serialize(), catalog->serialize());
}

}  // namespace
}  // namespace quillet
