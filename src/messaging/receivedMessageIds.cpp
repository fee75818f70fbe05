#include "messaging/receivedMessageIds.h"

#include <fcntl.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <algorithm>

#include "core/atomicWriter.h"
#include "core/betaStuff.h"
#include "messages/XJmessage.h"
#include "transport/XJstuff.h"

namespace quillet {

namespace {

// Half a SHA-256: the key stays short in memory and on disk, and no peer text reaches the file.
constexpr qsizetype keyBytes = 16;
// Of a longer text the key takes the length and this many characters at each end.
constexpr qsizetype textEndChars = 64 * 1024;

}  // namespace

receivedMessageIds::receivedMessageIds(QString theFile, std::function<double()> theNow,
                                       std::function<double()> thePeriod)
    : file(std::move(theFile)), now(std::move(theNow)), period(std::move(thePeriod)) {
  saveTimer.setSingleShot(true);
  QObject::connect(&saveTimer, &QTimer::timeout, betaStuff::guardedSlot([this] { save(); }));
  load();
}

receivedMessageIds::~receivedMessageIds() {
  betaStuff::guarded([&] {
    if (saveTimer.isActive()) save();
  });
}

namespace {

// One hash over the parts of a key, each after its length, so that no two messages give one
// text. Hashed where they lie: the key is made before the message is answered, and a copy of a
// text of many MiB would hold the answer back.
class keyHash {
 public:
  void add(QStringView part) {
    hash.addData(QByteArray::number(part.size()) + ':');
    hash.addData(QByteArrayView(reinterpret_cast<const char*>(part.utf16()),
                                part.size() * qsizetype(sizeof(char16_t))));
  }
  void mark(const char* text) { hash.addData(QByteArrayView(text)); }
  // Of a long text its length and its two ends: what comes again under the same writer, id and
  // kind is the same text, and the ends tell another one from it as well as the whole.
  void addText(const QString& text) {
    if (text.size() <= 2 * textEndChars) {
      add(text);
    } else {
      hash.addData(QByteArray::number(text.size()) + '~');
      add(QStringView(text).first(textEndChars));
      add(QStringView(text).last(textEndChars));
    }
  }
  QByteArray result() const { return hash.result().left(keyBytes); }

 private:
  QCryptographicHash hash{QCryptographicHash::Sha256};
};

QString textOf(XJmessage& message, const char* key) {
  return message.get(QString::fromLatin1(key)).toString();
}

}  // namespace

QByteArray receivedMessageIds::keyOf(XJmessage& message) {
  if (textOf(message, "id").isEmpty()) return {};
  // The parts as they came: a repeat is the same message byte for byte.
  keyHash hash;
  for (const char* key : {"from", "orig", "id", "ZQtype", "ZQctrlType", "forward"})
    hash.add(textOf(message, key));
  // A copy that went round a loop of servers comes back with every part the same but its hop
  // count: it is not a repeat, and the hop limit ends the loop with the message back at its
  // writer. Only a message that carries the count has it in its key, so that the keys of
  // messages sent direct are those taken before the count was part of them.
  const QString hops = QStringLiteral("hopCount");
  if (message.defined(hops)) {
    hash.mark("#");
    hash.add(message.get(hops).toString());
  }
  hash.addText(textOf(message, "text"));
  return hash.result();
}

QByteArray receivedMessageIds::shownKeyOf(XJmessage& message) {
  // The writer's own id: a server that had to file the message under another one sends that
  // on with the writer's in "idorig".
  QString id = textOf(message, "idorig");
  if (id.isEmpty()) id = textOf(message, "id");
  if (id.isEmpty()) return {};
  keyHash hash;
  // Set apart from every key of an arrival by its first part.
  hash.mark("shown\n");
  hash.add(textOf(message, "orig"));
  hash.add(id);
  hash.add(textOf(message, "ZQtype"));
  hash.add(textOf(message, "ZQctrlType"));
  hash.addText(textOf(message, "text"));
  return hash.result();
}

QByteArray receivedMessageIds::passedOnKeyOf(const QByteArray& key) {
  if (key.isEmpty()) return {};
  keyHash hash;
  // Set apart from every other key by its first part.
  hash.mark("passed\n");
  hash.add(QString::fromLatin1(key.toHex()));
  return hash.result();
}

bool receivedMessageIds::seen(const QByteArray& key) {
  if (key.isEmpty()) return false;
  prune();
  return arrived.contains(key);
}

void receivedMessageIds::add(const QByteArray& key) {
  if (key.isEmpty() || arrived.contains(key)) return;
  const double at = now();
  arrived.insert(key, at);
  order.emplace_back(at, key);
  prune();
  if (!saveTimer.isActive()) saveTimer.start(saveDelay);
}

void receivedMessageIds::prune() {
  const double oldest = now() - period();
  while (!order.empty() && (order.front().first < oldest || qsizetype(order.size()) > maxEntries)) {
    arrived.remove(order.front().second);
    order.pop_front();
  }
}

void receivedMessageIds::load() {
  QFile in(file);
  if (!in.open(QIODevice::ReadOnly)) return;
  // A file larger than a full store can only be damaged or not ours: its newest lines are read.
  constexpr qint64 maxLine = 64;
  const qint64 size = in.size();
  if (size > maxEntries * maxLine) in.seek(size - maxEntries * maxLine);
  std::vector<std::pair<double, QByteArray>> read;
  for (const QByteArray& line : in.readAll().split('\n')) {
    const QList<QByteArray> parts = line.trimmed().split(' ');
    if (parts.size() != 2) continue;
    bool isNumber = false;
    const double at = parts[0].toDouble(&isNumber);
    const QByteArray key = QByteArray::fromHex(parts[1]);
    if (!isNumber || key.size() != keyBytes || key.toHex() != parts[1].toLower()) continue;
    read.emplace_back(at, key);
  }
  std::stable_sort(read.begin(), read.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  for (auto& entry : read) {
    if (arrived.contains(entry.second)) continue;
    arrived.insert(entry.second, entry.first);
    order.push_back(std::move(entry));
  }
  prune();
}

QString receivedMessageIds::save() {
  saveTimer.stop();
  prune();
  QByteArray bytes;
  bytes.reserve(qsizetype(order.size()) * (keyBytes * 2 + 16));
  for (const auto& [at, key] : order)
    bytes += QByteArray::number(at, 'f', 0) + ' ' + key.toHex() + "\r\n";
  const QFileInfo info(file);
  const int folder =
      ::open(QFile::encodeName(info.absolutePath()).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  QString error = folder < 0 ? QStringLiteral("its folder cannot be opened")
                             : atomicWriter::replaceAt(
                                   folder, QFile::encodeName(info.fileName()).constData(), bytes);
  if (folder >= 0) ::close(folder);
  if (!error.isEmpty())
    XJstuff::XJNlog(3, QStringLiteral("receivedMessageIds"),
                    "the list of received messages could not be written: " + error);
  return error;
}

}  // namespace quillet
