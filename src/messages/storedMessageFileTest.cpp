// The message store's reading of a stored message without its long text (ZQfHash::getMHead,
// textReader), held against getM on messages of every shape.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QTemporaryDir>
#include <functional>

#include "core/CRLFstuff.h"
#include "core/SerializableStuff.h"
#include "core/testFiles.h"
#include "core/testLog.h"
#include "core/textSource.h"
#include "messages/ZQfHash.h"
#include "messages/fileDescriptor.h"
#include "messages/fileItem.h"
#include "messages/messagesTestSupport.h"
#include "messages/storedMessageFile.h"
#include "messages/storedTextSource.h"

namespace quillet {
namespace {

// Bytes this process has read from files so far: what a read costs, whatever it keeps.
qint64 bytesReadSoFar() {
  QFile io(QStringLiteral("/proc/self/io"));
  if (!io.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray& line : io.readAll().split('\n'))
    if (line.startsWith("rchar:")) return line.mid(6).trimmed().toLongLong();
  return -1;
}

QString allOf(textSource& source, qsizetype most) {
  QString all;
  for (QString piece = source.next(most); !piece.isEmpty(); piece = source.next(most)) {
    EXPECT_LE(piece.size(), std::max<qsizetype>(most, 2));
    // Pieces end where a piece may: between a CR and its LF, or halves of a character, never.
    EXPECT_FALSE(piece.back().isHighSurrogate());
    if (!all.isEmpty() && all.back() == u'\r') {
      EXPECT_NE(piece.front(), u'\n');
    }
    all += piece;
  }
  return all;
}

// Sizes small enough that a test reaches every edge of the reading with short texts.
storedMessageFile::limits tiny() {
  storedMessageFile::limits sizes;
  sizes.wholeFile = 8 * 1024;
  sizes.window = 1024;
  sizes.shortText = 2 * 1024;
  sizes.mostValue = 6 * 1024;
  sizes.mostKept = 64 * 1024;
  return sizes;
}

class storedMessageFileTest : public ::testing::Test {
 protected:
  void SetUp() override { XJmessage::setAttachmentsFolder(dir.filePath("attachments")); }
  void TearDown() override { XJmessage::setAttachmentsFolder(QString()); }

  // A message with `before` values, then "text" (unless null), then `after` values.
  std::shared_ptr<XJmessage> message(const QList<QPair<QString, QString>>& before,
                                     const QString& text,
                                     const QList<QPair<QString, QString>>& after) {
    auto m = std::make_shared<XJmessage>("msg", kOrigin, "Bob", 3800000000.0);
    for (const auto& [key, value] : before) m->set(key, value);
    if (!text.isNull()) m->set("text", text);
    for (const auto& [key, value] : after) m->set(key, value);
    return m;
  }

  // The head of the stored message of `id` and a reader of its long text, read with `sizes`
  // (the store's own reading when they are the defaults).
  // Other values left out of it for their length, as the file holds them, go to `leftOut`.
  bool readHead(const QString& id, const storedMessageFile::limits& sizes,
                std::shared_ptr<XJmessage>& head, bool& left, std::unique_ptr<textSource>& text,
                QMap<QString, QString>* leftOut = nullptr) {
    // A value's line as the file holds it, read back as getM reads it.
    const auto valueAt = [&](int fd, const QString& key, qint64 begin, qint64 end) {
      QByteArray bytes(end - begin, Qt::Uninitialized);
      if (fileDescriptor::readFullAt(fd, bytes.data(), bytes.size(), begin) != bytes.size())
        return QStringLiteral("[unreadable]");
      XJmessage holder;
      holder.decodeAndSet(key, CRLFstuff::CRLFdecoder(QString::fromUtf8(bytes)));
      return holder.get(key).toString();
    };
    if (sizes.window == storedMessageFile::limits().window) {
      const bool read = store.tryGetMHead(id, head, &left);
      text = store.textReader(id);
      if (leftOut && head && head->valuesInStore)
        for (const auto& line : head->valuesInStore->lines)
          leftOut->insert(line.key, valueAt(head->valuesInStore->file->fd.get(), line.key,
                                            line.begin, line.end));
      return read;
    }
    const QByteArray path = QFile::encodeName(dir.filePath("messages/" + id));
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return errno == ENOENT;
    storedMessageFile::head found;
    QString why;
    const bool read = storedMessageFile::read(fd, found, why, sizes);
    head = found.message;
    left = found.textLeftOut;
    if (leftOut)
      for (const auto& value : found.valuesLeftOut)
        leftOut->insert(value.key, valueAt(fd, value.key, value.begin, value.end));
    if (left && found.textEnd <= found.textBegin) {  // a file read whole: read whole again
      std::shared_ptr<XJmessage> whole;
      store.tryGetM(id, whole);
      text = std::make_unique<stringSource>(whole ? whole->get("text").toString() : QString());
    } else if (left) {
      text = std::make_unique<storedTextSource>(::dup(fd), found.textBegin, found.textEnd, id);
    } else if (head) {
      text = std::make_unique<stringSource>(head->get("text").toString());
    }
    ::close(fd);
    return read;
  }

  // The head and text of the stored message of `id` against getM's.
  void expectAsGetM(const QString& id, const storedMessageFile::limits& sizes = tiny()) {
    SCOPED_TRACE(id.toStdString());
    std::shared_ptr<XJmessage> whole;
    std::shared_ptr<XJmessage> head;
    std::unique_ptr<textSource> reader;
    bool left = false;
    QMap<QString, QString> leftOut;
    const bool wholeRead = store.tryGetM(id, whole);
    EXPECT_EQ(readHead(id, sizes, head, left, reader, &leftOut), wholeRead);
    ASSERT_EQ(bool(head), bool(whole));
    if (!whole) {
      EXPECT_FALSE(left);
      return;
    }
    // Another value is left out only where keeping it would pass what a head keeps: longer than
    // a short text, past the few values the engine does not read, or past all that is kept. Its
    // place gives it as getM does.
    qint64 kept = 0;
    qint64 keptLeavable = 0;
    if (head)
      for (int32_t i = 0; i < head->order.len(); ++i) {
        const QString key = head->order.get(i).toString();
        const variant value = head->get(key);
        const qint64 bytes = value.isString()
                                 ? storedMessageFile::storedTextBytes(value.toString())
                                 : storedMessageFile::storedLineBytes(
                                       SerializableStuff::typedLine(value).value_or(QString()));
        kept += bytes;
        if (storedMessageFile::valueLeftOut(key)) keptLeavable += bytes;
      }
    for (auto it = leftOut.cbegin(); it != leftOut.cend(); ++it) {
      SCOPED_TRACE(it.key().toStdString());
      EXPECT_TRUE(storedMessageFile::valueLeftOut(it.key()));
      EXPECT_TRUE(it.value() == whole->get(it.key()).toString());
      const qint64 bytes = storedMessageFile::storedTextBytes(it.value());
      EXPECT_TRUE(bytes > sizes.shortText || keptLeavable + bytes > sizes.fewKept ||
                  kept + bytes > sizes.mostKept);
      whole->delete_(it.key());
    }
    EXPECT_LE(keptLeavable, sizes.fewKept);
    if (head->valuesInStore) {
      EXPECT_FALSE(head->trySerialize()) << "a head would be written without its long values";
      head = head->cloneMessage();
      head->valuesInStore.reset();
    }
    const QString text = whole->get("text").toString();
    const bool long_ =
        whole->defined("text") && storedMessageFile::storedTextBytes(text) > sizes.shortText;
    EXPECT_EQ(left, long_);
    if (long_) whole->delete_("text");
    // The store's head keeps where its long text is, and gives it whole from there.
    if (head->textIsStored()) {
      EXPECT_TRUE(left);
      EXPECT_TRUE(allOf(*head->textReader(), 4093) == text);
      EXPECT_FALSE(head->trySerialize()) << "a head would be written without its text";
      head = head->cloneMessage();
      head->textInStore.reset();
    }
    EXPECT_EQ(head->serialize(), whole->serialize());
    EXPECT_EQ(head->bundlePaths(), whole->bundlePaths());

    ASSERT_TRUE(reader);
    EXPECT_EQ(reader->size(), text.size());
    const QString start = reader->next(5);
    auto rest = reader->rest();
    EXPECT_EQ(rest->size(), text.size() - start.size());
    EXPECT_TRUE(start + allOf(*reader, 1021) == text);
    EXPECT_TRUE(start + allOf(*rest, 65536) == text);
    EXPECT_TRUE(reader->failure().isEmpty());
  }

  testRecordsFactory records;
  testCatalogFactory catalogs;
  testLog log;
  QTemporaryDir dir;
  ZQfHash store{dir.filePath("messages")};
};

TEST_F(storedMessageFileTest, everyValueButALongTextIsAsGetMGivesIt) {
  const qsizetype big = 24 * 1024;  // past what is read whole, and what any other value may take
  struct row {
    QString name;
    QList<QPair<QString, QString>> before;
    QString text;
    QList<QPair<QString, QString>> after;
  };
  std::vector<row> rows = {
      {"short text", {{"id", "1"}}, "hello\r\nthere \\o/", {{"orig", "Ann"}}},
      {"no text", {{"id", "2"}}, QString(), {{"orig", "Ann"}}},
      {"empty text", {{"id", "3"}}, QStringLiteral(""), {{"orig", "Ann"}}},
      {"long text in a file read whole", {{"id", "4"}}, awkwardText(2000), {{"a", "b"}}},
      {"text first", {}, awkwardText(big), {{"id", "5"}, {"orig", "Ann"}, {"hopCount", "2"}}},
      {"text last", {{"id", "6"}, {"orig", "Ann\\n"}}, awkwardText(big), {}},
      {"text in the middle", {{"id", "7"}}, awkwardText(big), {{"orig", "Ann\r\n\\"}}},
      {"a long text not much past what is read whole", {{"id", "7"}}, awkwardText(6000), {}},
      {"a long value that is not the text",
       {{"note", awkwardText(2000)}},
       QStringLiteral("short"),
       {{"orig", "Ann"}}},
      {"a long value after the text", {}, awkwardText(big), {{"note", awkwardText(2000)}}},
      {"a short text in a long file",
       {{"note", awkwardText(2000)}, {"more", awkwardText(2000)}},
       QStringLiteral("x"),
       {{"z", "1"}}},
  };
  // The end's stretch starting at every character of the text and inside its every escape; and
  // the pairs after the text ending just before that stretch, and just inside it.
  for (int shift = 0; shift < 16; ++shift)
    rows.push_back({QStringLiteral("text cut at the end's start %1").arg(shift),
                    {{"id", "9"}},
                    awkwardText(big + shift),
                    {{"orig", "Ann"}}});
  for (int shift = 0; shift < 8; ++shift)
    rows.push_back({QStringLiteral("pairs after the text filling the end's stretch %1").arg(shift),
                    {{"id", "8"}},
                    awkwardText(big),
                    {{"note", QString(1024 - 40 + shift * 6, u'x')}, {"z", "1"}}});
  int n = 0;
  for (const row& r : rows) {
    SCOPED_TRACE(r.name.toStdString());
    const QString id = QString::number(100 + n++);
    ASSERT_TRUE(store.trySet(id, message(r.before, r.text, r.after)).isEmpty());
    expectAsGetM(id);
  }

  // Attachments are found without the text, by the store's own reading too.
  const QString bundle = dir.filePath("attachments/777");
  ASSERT_TRUE(QDir().mkpath(bundle));
  auto withFiles = message({{"id", "10"}}, awkwardText(2 << 20), {{"orig", "Ann"}});
  withFiles->set("encsCat", std::make_shared<testCatalog>("name.a:size.1"));
  withFiles->set("encs", std::make_shared<fileItem>(bundle));
  ASSERT_TRUE(store.trySet("10", withFiles).isEmpty());
  expectAsGetM("10");
  expectAsGetM("10", storedMessageFile::limits());
  bool left = false;
  auto head = store.getMHead("10", &left);
  ASSERT_TRUE(head);
  EXPECT_TRUE(left);
  EXPECT_EQ(head->bundlePaths(), QStringList{bundle});
}

// Files that are not what the store writes read as getM reads them.
TEST_F(storedMessageFileTest, oddFilesReadAsGetMReadsThem) {
  const QString folder = dir.filePath("messages");
  ASSERT_TRUE(
      store.trySet("1", message({{"id", "1"}}, awkwardText(24 * 1024), {{"orig", "A"}})).isEmpty());
  ASSERT_TRUE(store.trySet("2", message({{"id", "2"}}, "hi", {})).isEmpty());
  const QByteArray whole = testFiles::readFile(folder + "/1");
  const QByteArray small = testFiles::readFile(folder + "/2");
  struct row {
    const char* name;
    QByteArray bytes;
  };
  const std::vector<row> rows = {
      {"cut short", whole.left(whole.size() - 1)},
      {"cut in the middle", whole.left(whole.size() / 2)},
      {"cut in the last pairs", whole.left(whole.size() - 9)},
      {"a line that ends early", small + QByteArray(12 * 1024, 'x') + "\r\n"},
      {"another record", "oXJen." + whole.mid(6)},
      {"the tag in other letters", "OxjME." + whole.mid(6)},
      {"no end of the record", whole.left(whole.size() - 5) + "\r\n"},
      {"a CR LF near the end", whole.left(whole.size() - 100) + "\r\n" + whole.right(98)},
      {"lines after the line", whole + "oXJme.text\\nsx\\n.\\n\r\n"},
  };
  int n = 0;
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    const QString id = QString::number(10 + n++);
    ASSERT_TRUE(testFiles::writeFile(folder + "/" + id, r.bytes));
    store.init();
    expectAsGetM(id);
  }

  // A value longer than any a peer can send is not taken for the text: such a file does not
  // read, rather than give a message without it.
  ASSERT_TRUE(
      store.trySet("20", message({{"note", QString(7 * 1024, u'x')}}, awkwardText(20000), {}))
          .isEmpty());
  std::shared_ptr<XJmessage> head;
  bool left = false;
  std::unique_ptr<textSource> text;
  EXPECT_FALSE(readHead("20", tiny(), head, left, text));
  EXPECT_FALSE(head);

  // A file that cannot be read is not taken for one that is gone.
  ASSERT_TRUE(QDir().mkpath(folder + "/30/inner"));
  store.init();
  EXPECT_FALSE(store.tryGetMHead("30", head));
  QString why;
  EXPECT_FALSE(store.textReader("30", &why));
  EXPECT_FALSE(why.isEmpty());
  EXPECT_TRUE(store.tryGetMHead("31", head));
  EXPECT_FALSE(head);
  EXPECT_FALSE(store.textReader("31"));
}

// What the store writes, it reads back: the tally the store keeps of a message's lines as it
// makes its file refuses exactly what the reading would not take, on both sides of each edge.
TEST_F(storedMessageFileTest, theStoreWritesWhatItsReadingTakes) {
  const storedMessageFile::limits sizes = tiny();
  // A value whose line takes `bytes` in the file: its kind letter, backslashes (four bytes each
  // there, escaped as a value and again as the file's line) and letters.
  const auto value = [](qint64 bytes) {
    const qint64 backslashes = (bytes - 1) / 8;
    return QString(backslashes, u'\\') + QString(bytes - 1 - 4 * backslashes, u'x');
  };
  QList<QPair<QString, QString>> many;
  for (char key = 'a'; key < 'k'; ++key) many.append({QString(QChar(key)), value(6000)});
  const QString longText = awkwardText(20000);  // also makes every file one read in windows
  struct row {
    const char* name;
    QList<QPair<QString, QString>> before;
    QString text;
    QList<QPair<QString, QString>> after;
  };
  // The edge is looked for in the size of "z".
  const QPair<QString, QString> z{QStringLiteral("z"), QString()};
  const std::vector<row> rows = {
      {"a value before a long text", {z}, longText, {}},
      {"a value after a long text", {}, longText, {z}},
      {"values together, after a long text", {}, longText, many + QList{z}},
      {"values together, a long text between", many, longText, {z}},
      {"values together with a short text", many, awkwardText(400), {z}},
  };
  int n = 0;
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    const auto messageOf = [&](qint64 bytes) {
      const auto sized = [&](QList<QPair<QString, QString>> pairs) {
        for (auto& pair : pairs)
          if (pair.first == z.first) pair.second = value(bytes);
        return pairs;
      };
      return message(sized(r.before), r.text, sized(r.after));
    };
    const auto tallied = [&](qint64 bytes, QString* why = nullptr) {
      // The lines of its storage form, as the store's own tally takes them.
      const QStringList lines = messageOf(bytes)->serialize().split(QStringLiteral("\r\n"));
      storedMessageFile::tally tally(sizes);
      bool fits = true;
      qsizetype i = 0;
      for (; i + 1 < lines.size() && lines[i] != u'.' && fits; i += 2)
        fits = tally.add(lines[i], lines[i + 1]);
      fits = fits && lines[i] == u'.' && tally.end();
      if (why) *why = tally.why();
      return fits;
    };
    // The largest that the tally takes.
    qint64 low = 1;
    qint64 high = sizes.mostKept;
    ASSERT_TRUE(tallied(low));
    ASSERT_FALSE(tallied(high));
    while (high - low > 1) {
      const qint64 middle = (low + high) / 2;
      (tallied(middle) ? low : high) = middle;
    }
    for (const qint64 bytes : {low, high}) {
      SCOPED_TRACE(bytes);
      QString why;
      const bool fits = tallied(bytes, &why);
      EXPECT_EQ(why.isEmpty(), fits);
      const QString id = QString::number(300 + n++);
      ASSERT_TRUE(store.trySet(id, messageOf(bytes)).isEmpty());
      std::shared_ptr<XJmessage> head;
      bool left = false;
      std::unique_ptr<textSource> text;
      EXPECT_EQ(readHead(id, sizes, head, left, text), fits);
      if (fits) expectAsGetM(id);
    }
  }
}

// A text of 256 MiB (a sparse file: no disk taken) costs its head no more than a small message
// would (a stretch of its end), and its reader reads what it gives.
TEST_F(storedMessageFileTest, aLongTextIsNotReadForItsHead) {
  const QString folder = dir.filePath("messages");
  const QByteArray head = "oXJme.type\\nmsg\\nid\\ns5\\ntext\\ns";
  const QByteArray tail = "\\norig\\nsAnn\\nhopCount\\ni3\\n.\\n\r\n";
  const qint64 size = qint64{256} << 20;
  {
    QFile file(folder + "/5");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(head);
    ASSERT_TRUE(file.resize(size - tail.size()));
    ASSERT_TRUE(file.seek(size - tail.size()));
    file.write(tail);
  }
  store.init();
  const qint64 before = bytesReadSoFar();
  ASSERT_GE(before, 0);
  bool left = false;
  auto message = store.getMHead("5", &left);
  ASSERT_TRUE(message);
  EXPECT_TRUE(left);
  EXPECT_EQ(message->get("orig"), variant("Ann"));
  EXPECT_EQ(message->get("hopCount"), variant(3));
  EXPECT_FALSE(message->defined("text"));
  // Its first window and the end's stretch that shows the text's end are what it reads (the
  // most a value but the text may take there, 40 MiB, and a window); the text is not.
  EXPECT_LT(bytesReadSoFar() - before, 48 << 20);
  auto reader = store.textReader("5");
  ASSERT_TRUE(reader);
  EXPECT_EQ(reader->next(1000), QString(1000, QChar(0)));
}

// A line of `bytes` in the file: its kind letter, backslashes (four bytes each there, escaped as
// a value and again as the file's line) and letters.
QString valueOfBytes(qint64 bytes) {
  const qint64 backslashes = (bytes - 1) / 8;
  return QString(backslashes, u'\\') + QString(bytes - 1 - 4 * backslashes, u'x');
}

// What a head keeps is bounded whatever the message's shape: the values the engine does not
// read are kept only while they stay few (and each short), the rest left in the file, from the
// forward reading and from the pairs read at the file's end alike; the values the engine reads
// and a short text are kept beside them. Each case on both sides of its edge; whatever is left
// out reads back, and the store takes every one of them.
TEST_F(storedMessageFileTest, whatAHeadKeepsIsBoundedWhateverItsShape) {
  storedMessageFile::limits sizes = tiny();
  sizes.fewKept = 4096;
  using pairs = QList<QPair<QString, QString>>;
  const QString longText = awkwardText(20000);  // read past from the file's end
  struct row {
    const char* name;
    pairs before;
    QString text;
    pairs after;
    QStringList leftOut;
    bool fromTheEnd = false;  // the pairs after the text are read from the file's end
  };
  // Each message's "to" (the name "Bob") is one of the few too: 4 bytes, its kind letter and name.
  const std::vector<row> rows = {
      {"within the few",
       {{"a", valueOfBytes(2000)}, {"b", valueOfBytes(2000)}, {"c", valueOfBytes(92)}},
       "short",
       {},
       {}},
      {"one past the few, and a smaller one after it that fits",
       {{"a", valueOfBytes(2000)}, {"b", valueOfBytes(2000)}, {"c", valueOfBytes(93)}},
       "short",
       {{"d", valueOfBytes(92)}},
       {"c"}},
      {"one just short and one just long",
       {{"a", valueOfBytes(2048)}, {"b", valueOfBytes(2049)}},
       QString(),
       {},
       {"b"}},
      {"the values the engine reads and a short text do not count among the few",
       {{"Mreceived", valueOfBytes(3000)}, {"forward", valueOfBytes(3000)}},
       awkwardText(1200),
       {{"a", valueOfBytes(2000)}, {"b", valueOfBytes(2000)}, {"c", valueOfBytes(92)}},
       {}},
      {"past the few after a long text, read from the file's end",
       {{"a", valueOfBytes(2000)}, {"b", valueOfBytes(2000)}},
       longText,
       {{"c", valueOfBytes(93)}, {"d", valueOfBytes(92)}},
       {"c"},
       true},
      {"the values the engine reads kept there past the few",
       {{"a", valueOfBytes(2000)}, {"b", valueOfBytes(2000)}},
       longText,
       {{"c", valueOfBytes(93)}, {"orig", "Ann"}, {"hopCount", "3"}},
       {"c"},
       true},
  };
  int n = 0;
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    const QString id = QString::number(400 + n++);
    auto m = message(r.before, r.text, r.after);
    // The store's tally, with these sizes, takes it as the reading does.
    const QStringList lines = m->serialize().split(QStringLiteral("\r\n"));
    storedMessageFile::tally tally(sizes);
    for (qsizetype i = 0; i + 1 < lines.size() && lines[i] != u'.'; i += 2)
      EXPECT_TRUE(tally.add(lines[i], lines[i + 1])) << tally.why().toStdString();
    EXPECT_TRUE(tally.end());
    ASSERT_TRUE(store.trySet(id, m).isEmpty());
    if (r.fromTheEnd) {
      // Not read through the text: the stretch at the file's end gave what follows it.
      const QString path = dir.filePath("messages/" + id);
      const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
      ASSERT_GE(fd, 0);
      storedMessageFile::head found;
      QString why;
      const qint64 before = bytesReadSoFar();
      EXPECT_TRUE(storedMessageFile::read(fd, found, why, sizes));
      EXPECT_LT(bytesReadSoFar() - before, QFileInfo(path).size() / 2);
      ::close(fd);
    }
    std::shared_ptr<XJmessage> head;
    bool left = false;
    std::unique_ptr<textSource> text;
    QMap<QString, QString> leftOut;
    ASSERT_TRUE(readHead(id, sizes, head, left, text, &leftOut));
    ASSERT_TRUE(head);
    EXPECT_EQ(QStringList(leftOut.keys()), r.leftOut);
    expectAsGetM(id, sizes);
  }
}

// A message of many values, each just under what was once kept of a value (120,000 characters,
// 128 of them: 15 MB), costs its head a few hundred KiB, whatever it costs the file; what its
// head leaves out reads back whole.
TEST_F(storedMessageFileTest, aHeadOfManyValuesHoldsLittle) {
  auto m = message({{"id", "1"}}, "hello", {});
  for (int i = 0; i < 128; ++i)
    m->set(QStringLiteral("note%1").arg(i), QString(120'000, QChar(u'a' + i % 26)));
  ASSERT_TRUE(store.trySet("1", m).isEmpty());
  std::shared_ptr<XJmessage> head;
  ASSERT_TRUE(store.tryGetMHead("1", head));
  ASSERT_TRUE(head);
  // The bytes of the strings it holds, in memory.
  qint64 held = 0;
  for (int32_t i = 0; i < head->order.len(); ++i) {
    const QString key = head->order.get(i).toString();
    held += key.size() * 2;
    const variant value = head->get(key);
    if (value.isString()) held += value.toString().size() * 2;
  }
  if (head->valuesInStore)
    for (const auto& line : head->valuesInStore->lines) held += line.key.size() * 2;
  EXPECT_LT(held, 1 << 20);
  EXPECT_TRUE(head->valuesInStore);
  auto full = XJmessage::withWholeText(head);
  ASSERT_TRUE(full);
  EXPECT_EQ(full->serialize(), m->serialize());
}

}  // namespace
}  // namespace quillet
