#include "archive/lab/archiveSeeder.h"

#include <QCryptographicHash>
#include <QDir>
#include <algorithm>
#include <memory>
#include <thread>

#include "archive/ZQfolders.h"
#include "core/fHash.h"
#include "messages/XJenvelope.h"
#include "messages/XJmessage.h"
#include "messages/ZQfHash.h"
#include "messages/storedTextRecord.h"

namespace quillet {

namespace {

const char* const kWords[] = {"about", "agenda", "before", "budget", "call",    "coffee",
                              "desk",  "draft",  "email",  "friday", "lunch",   "meeting",
                              "memo",  "monday", "notes",  "office", "printer", "report",
                              "room",  "sales",  "send",   "today",  "update",  "week"};
constexpr int32_t kWordCount = sizeof(kWords) / sizeof(kWords[0]);

// A small fixed generator: the same stores on every run and every machine.
struct generator {
  uint64_t state;
  uint32_t next() {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<uint32_t>(state >> 33);
  }
};

QString wordsOfSize(generator& random, int32_t bytes) {
  QString text;
  text.reserve(bytes + 16);
  while (text.size() < bytes) {
    if (!text.isEmpty()) text += random.next() % 12 == 0 ? QChar(13) : QChar(' ');
    text += QLatin1String(kWords[random.next() % kWordCount]);
  }
  return text;
}

}  // namespace

QString archiveSeeder::folderName(int32_t k) {
  return QStringLiteral("Folder %1").arg(k, 2, 10, QChar('0'));
}

struct archiveSeeder::transcript {
  explicit transcript(const QString& data)
      : messages(QDir(data).filePath(QStringLiteral("messages"))),
        envelopes(QDir(data).filePath(QStringLiteral("envelopes"))) {}
  ZQfHash messages;
  fHash envelopes;
};

QString archiveSeeder::write(int32_t i, const std::vector<int32_t>& bucketFolder, int32_t last,
                             const QString& needle, transcript& stores, int64_t& bytes) {
  // Each transcript's own sequence: the same text whichever writer makes it.
  generator random{0x5eedULL + uint64_t(i) * 0x9e3779b97f4a7c15ULL};
  const QString id = QString::number(1600000000000LL + i);
  const int32_t size = 300 + static_cast<int32_t>(random.next() % 3701);
  QString text = wordsOfSize(random, size);
  if (i == last && !needle.isEmpty()) {
    // At the end of a line of 5,000 characters without a blank, which the view shows cut in
    // pieces, each with a break of its own: the hit must still be marked where it stands.
    QString unbroken(5000, QChar(u'a'));
    for (qsizetype k = 0; k < unbroken.size(); ++k) unbroken[k] = QChar(char16_t(u'a' + k % 26));
    text += QChar(13) + unbroken + needle;
  }
  auto message = std::make_shared<XJmessage>();
  message->set(QStringLiteral("id"), variant(id));
  message->set(QStringLiteral("date"), variant(newest - i));
  message->set(QStringLiteral("orig"), variant(QStringLiteral("beta")));
  message->set(QStringLiteral("to"), variant(QStringLiteral("alpha")));
  message->set(QStringLiteral("ZQtype"), variant(QStringLiteral("alert")));
  message->set(QStringLiteral("text"), variant(text));
  const int32_t folder = bucketFolder[static_cast<size_t>(i) % bucketFolder.size()];
  auto envelope = std::make_shared<XJenvelope>(*message, QString(), folder, false);
  envelope->status = QStringLiteral("0");  // unread: a hit shown marks it read
  QString error =
      stores.messages.trySet(id, variant(std::static_pointer_cast<Serializable>(message)));
  if (error.isEmpty())
    error = stores.envelopes.trySet(id, variant(std::static_pointer_cast<Serializable>(envelope)));
  bytes += text.toUtf8().size();
  return error.isEmpty() ? QString() : id + QStringLiteral(": ") + error;
}

QString archiveSeeder::seedLong(const QString& id, int32_t megabytes, const QString& needle,
                                QByteArray* savedDigest) {
  // The text as Save As writes it, a line feed for each break.
  QCryptographicHash saved(QCryptographicHash::Sha256);
  if (!QDir().mkpath(data)) return QStringLiteral("cannot make ") + data;
  transcript stores(data);
  auto message = std::make_shared<XJmessage>();
  message->set(QStringLiteral("id"), variant(id));
  message->set(QStringLiteral("date"), variant(newest));
  message->set(QStringLiteral("orig"), variant(QStringLiteral("beta")));
  message->set(QStringLiteral("to"), variant(QStringLiteral("alpha")));
  message->set(QStringLiteral("ZQtype"), variant(QStringLiteral("alert")));
  message->set(QStringLiteral("text"), variant(QString()));
  storedTextRecord record;
  if (!record.make(message)) return QStringLiteral("cannot make the record of ") + id;
  QString why;
  auto writer = stores.messages.beginStreamedSet(id, why);
  if (!writer) return why;
  why = writer->write(record.head);
  // A flood's lines: a line of the sender's, then a megabyte of words, again and again. The words
  // are made (stored and saved) once, so that seeding is quick: a piece of the stored line is
  // what the whole text's line holds there.
  generator random{0x10e6ULL};
  const QString words = wordsOfSize(random, 1 << 20) + QChar(13);
  const QByteArray wordsStored = storedTextRecord::piece(words);
  const QByteArray wordsSaved = QString(words).replace(QChar(13), QChar(10)).toUtf8();
  for (int32_t mb = 0; mb < megabytes && why.isEmpty(); ++mb) {
    const QString head = QStringLiteral("beta (%1):").arg(mb) + QChar(13);
    const bool withNeedle = !needle.isEmpty() && (mb == 0 || mb == megabytes - 1);
    if (withNeedle) {
      QString piece = head + words;
      piece.insert(piece.size() / 2, QChar(' ') + needle + QChar(' '));
      why = writer->write(storedTextRecord::piece(piece));
      saved.addData(piece.replace(QChar(13), QChar(10)).toUtf8());
    } else {
      why = writer->write(storedTextRecord::piece(head));
      if (why.isEmpty()) why = writer->write(wordsStored);
      saved.addData(QString(head).replace(QChar(13), QChar(10)).toUtf8());
      saved.addData(wordsSaved);
    }
  }
  if (savedDigest) *savedDigest = saved.result().toHex();
  if (why.isEmpty()) why = writer->write(record.tail);
  if (why.isEmpty()) why = stores.messages.finishStreamedSet(id, std::move(writer));
  if (!why.isEmpty()) return why;
  auto envelope = std::make_shared<XJenvelope>(*message, QString(), ZQfolders::kIn, false);
  envelope->status = QStringLiteral("0");
  return stores.envelopes.trySet(id, variant(std::static_pointer_cast<Serializable>(envelope)));
}

archiveSeeder::outcome archiveSeeder::seed(const QString& needle, int32_t writers) {
  outcome out;
  if (!QDir().mkpath(data)) {
    out.error = QStringLiteral("cannot make ") + data;
    return out;
  }
  // Buckets 0 .. userFolders - 1 are the user folders, the last one the Trash.
  ZQfolders folders(data);
  std::vector<int32_t> bucketFolder;
  for (int32_t k = 1; k <= userFolders; ++k) {
    int32_t id = folders.getFolderID(folderName(k));
    if (id == ZQfolders::kAll) id = folders.newFolder(folderName(k));
    if (id == ZQfolders::kAll) {
      out.error = QStringLiteral("cannot add the folder ") + folderName(k);
      return out;
    }
    bucketFolder.push_back(id);
  }
  folders.save();
  bucketFolder.push_back(ZQfolders::kTrash);
  const int32_t buckets = static_cast<int32_t>(bucketFolder.size());

  // The walk from "In" goes through the Trash, then the user folders by name, each newest
  // first: the oldest transcript of the last folder comes last.
  const int32_t lastBucket = userFolders > 0 ? userFolders - 1 : buckets - 1;
  int32_t last = -1;
  for (int32_t i = 0; i < count; ++i)
    if (i % buckets == lastBucket) last = i;
  if (last >= 0) {
    out.lastID = QString::number(1600000000000LL + last);
    out.lastFolder = folders.getFolderName(bucketFolder[static_cast<size_t>(lastBucket)]);
  }

  writers = std::max(writers, 1);
  std::vector<std::unique_ptr<transcript>> stores;
  for (int32_t k = 0; k < writers; ++k) stores.push_back(std::make_unique<transcript>(data));
  std::vector<QString> errors(static_cast<size_t>(writers));
  std::vector<int64_t> bytes(static_cast<size_t>(writers), 0);
  std::vector<std::thread> threads;
  for (int32_t k = 0; k < writers; ++k)
    threads.emplace_back([&, k] {
      const auto at = static_cast<size_t>(k);
      for (int32_t i = k; i < count && errors[at].isEmpty(); i += writers)
        errors[at] = write(i, bucketFolder, last, needle, *stores[at], bytes[at]);
    });
  for (std::thread& thread : threads) thread.join();
  for (int32_t k = 0; k < writers; ++k) {
    if (out.error.isEmpty()) out.error = errors[static_cast<size_t>(k)];
    out.bytes += bytes[static_cast<size_t>(k)];
  }
  return out;
}

}  // namespace quillet
