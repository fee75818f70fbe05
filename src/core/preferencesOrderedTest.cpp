/*
 * Checks a settings store that also keeps an order of its items under the key "_", as names joined
 * by tabs. The tests fill a store from defaults, from a fake list box or from a set of changes,
 * then compare the order, the texts, what clients heard and the exact bytes on disk. Each test has
 * its own temporary folder, so a second store opened on the same folder and name stands for the
 * next start of the application.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "core/listUtilities.h"
#include "core/preferencesOrdered.h"
#include "core/testFiles.h"
#include "core/testLog.h"

namespace quillet {
namespace {

using namespace testFiles;

// Quick replies as the application ships them: two items in a fixed order.
class replies : public preferencesOrdered {
 public:
  // A virtual call made from this constructor body already reaches the getDefaults below; made
  // from a base class constructor it would not.
  replies(const QString& folder, const QString& fileName) { initialize(folder, fileName); }
  void getDefaults(hash& defaults) override {
    defaults.set("Yes", "Yes, please.");
    defaults.set("No", "No, thanks.");
    defaults.set("_", "Yes\tNo");
  }
};

class rows : public listBoxCells {
 public:
  rows(std::initializer_list<std::pair<QString, QString>> r) : r_(r) {}
  int32_t ListCount() override { return int32_t(r_.size()); }
  QString List(int32_t row) override { return r_.at(row).first; }
  QString Cell(int32_t row, int32_t column) override {
    // Only column 1 holds the text; the name comes from List, and other columns read as empty.
    return column == 1 ? r_.at(row).second : QString();
  }

 private:
  std::vector<std::pair<QString, QString>> r_;
};

class recorder : public prefsClient {
 public:
  QStringList heard;
  void prefChanged(const QString& key, const variant& newValue, const variant&) override {
    // The key is recorded as the store passes it, so a change of case stays visible in what was
    // heard.
    heard << key + "=" + newValue.toString();
  }
};

QString orderOf(preferencesOrdered& store) {
  // A missing order shows as (none) and an empty one as an empty string, which tells a store that
  // never had an order from one whose items were all removed.
  std::optional<list> order = store.getOrder();
  return order ? listUtilities::joinList(*order, ",") : QStringLiteral("(none)");
}

class preferencesOrderedTest : public ::testing::Test {
 protected:
  QString file() const { return dir.filePath("ZibBacks"); }
  QTemporaryDir dir;
};

TEST_F(preferencesOrderedTest, firstRunHoldsTheDefaultsAndWritesThemWithTheFirstChange) {
  {
    // Defaults alone, which every start makes alike, are not written.
    replies store(dir.path(), "ZibBacks");
    EXPECT_EQ(orderOf(store), "Yes,No");
    EXPECT_FALSE(QFile::exists(file()));
    // One text changes, yet the whole store is expected on disk: a key line, then a line with a
    // type letter and the value, each ended by CR LF.
    store.setSave("No", "No!");
  }
  EXPECT_EQ(readFile(file()),
            QByteArray("Yes\r\nsYes, please.\r\nNo\r\nsNo!\r\n_\r\nsYes\tNo\r\n"));
  // A file that has no order yet gets the defaults written in the folder itself at once.
  ASSERT_TRUE(writeFile(dir.filePath("Older"), "Own\r\nsMine.\r\n"));
  // The file's own pair stays first and the three default pairs follow it.
  replies older(dir.path(), "Older");
  EXPECT_EQ(orderOf(older), "Yes,No");
  EXPECT_EQ(readFile(dir.filePath("Older")),
            QByteArray("Own\r\nsMine.\r\nYes\r\nsYes, please.\r\nNo\r\nsNo, thanks.\r\n_\r\n"
                       "sYes\tNo\r\n"));

  preferencesOrdered plain(dir.path(), "AutoReplies");
  EXPECT_EQ(orderOf(plain), "(none)");
  EXPECT_EQ(plain.get(""), variant());
}

TEST_F(preferencesOrderedTest, theEmptyKeyIsTheFirstItem) {
  replies store(dir.path(), "ZibBacks");
  EXPECT_EQ(store.get(""), variant("Yes, please."));
  // With the order cut to No alone, the empty key moves on to No's text, while Yes can still be
  // read by name.
  store.set("_", "No");
  EXPECT_EQ(store.get(""), variant("No, thanks."));
  EXPECT_EQ(store.get("yes"), variant("Yes, please."));
}

TEST_F(preferencesOrderedTest, loadFromListBoxReplacesTheStore) {
  replies store(dir.path(), "ZibBacks");
  recorder client;
  store.registerPrefClient(client, "Later");
  // Yes goes away with the old content; its client hears nothing of that.
  store.registerPrefClient(client, "Yes");
  testLog log;
  // Six rows leave two items: the name with a tab, the empty name and "_" are refused with a log
  // line each, and "later" lands on "Later" because case does not count.
  rows box{{"Later", "In a minute."}, {"Bad\tname", "x"}, {"", "x"}, {"_", "x"},
           {"later", "Soon."},        {"OK", "Fine."}};
  store.loadFromListBox(box);
  EXPECT_EQ(orderOf(store), "Later,OK");
  EXPECT_EQ(store.get("Later"), variant("Soon."));  // first place, last text
  EXPECT_FALSE(store.defined("Yes"));
  EXPECT_EQ(client.heard, QStringList({"Later=In a minute.", "later=Soon."}));  // clear told nobody
  EXPECT_EQ(log.lines().size(), 3);
  EXPECT_TRUE(log.lines()[0].contains("\"Bad\\tname\"")) << log.lines()[0].toStdString();
  EXPECT_EQ(readFile(file()), QByteArray("Later\r\nsSoon.\r\nOK\r\nsFine.\r\n_\r\nsLater\tOK\r\n"));
}

TEST_F(preferencesOrderedTest, removedItemsStayRemovedAcrossStarts) {
  {
    replies store(dir.path(), "ZibBacks");
    rows onlyNo{{"No", "No, thanks."}};
    store.loadFromListBox(onlyNo);
  }
  {
    replies store(dir.path(), "ZibBacks");
    EXPECT_EQ(orderOf(store), "No");
    EXPECT_EQ(store.len(), 2);  // No and "_": the default Yes is not back
    // An empty order is still an order: it is saved as "_" with an empty string, and that keeps
    // the defaults from returning at the next start.
    rows none{};
    store.loadFromListBox(none);
    EXPECT_EQ(orderOf(store), "");
  }
  replies store(dir.path(), "ZibBacks");
  EXPECT_EQ(orderOf(store), "");
  EXPECT_EQ(store.len(), 1);
  EXPECT_EQ(readFile(file()), QByteArray("_\r\ns\r\n"));
}

TEST_F(preferencesOrderedTest, applyChangesMergesNewItemsFirst) {
  struct row {
    const char* what;
    std::vector<std::pair<QString, variant>> changes;
    QString order;
    QStringList values;  // of the items, in order
  };
  // Each row is applied to a store holding A and C. In the last row the order names B, an empty
  // name, A, b, "_" and X; the empty name, the repeated b, "_" and the valueless X drop out,
  // leaving B and A, and the old C follows.
  const row table[] = {
      {"named items first, the others after in their old order",
       {{"_", "B\tA"}, {"A", "new A"}, {"B", "b"}},
       "B,A,C",
       {"b", "new A", "c"}},
      {"no order: the old items stay as they were", {{"A", "ignored"}}, "A,C", {"a", "c"}},
      {"names checked, each once, and only with a value",
       {{"_", "B\t\tA\tb\t_\tX"}, {"A", "new A"}, {"B", "b"}},
       "B,A,C",
       {"b", "new A", "c"}},
  };
  for (const row& r : table) {
    SCOPED_TRACE(r.what);
    QTemporaryDir folder;
    preferencesOrdered store(folder.path(), "AutoReplies");
    rows start{{"A", "a"}, {"C", "c"}};
    store.loadFromListBox(start);
    recorder client;
    store.registerPrefClient(client, "A");
    store.registerPrefClient(client, "C");
    aHash changes;
    for (const auto& [key, value] : r.changes) changes.set(key, value);
    store.applyChanges(changes);
    EXPECT_EQ(orderOf(store), r.order);
    QStringList values;
    const list order = store.getOrder().value_or(list());
    for (const variant& name : order.a) values << store.get(name.toString()).toString();
    EXPECT_EQ(values, r.values);
    // The extra one is the "_" entry itself.
    EXPECT_EQ(store.len(), r.values.size() + 1);
    EXPECT_TRUE(client.heard.contains("C=c"));  // put back through the notifying set

    // Opened while the first store still lives, so applyChanges must have written the file before
    // it returned.
    preferencesOrdered reopened(folder.path(), "AutoReplies");
    EXPECT_EQ(orderOf(reopened), r.order);
  }
}

}  // namespace
}  // namespace quillet
