#include "messages/ZQfHash.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QScopeGuard>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>

#include "core/SerializableStuff.h"
#include "core/appContext.h"
#include "core/betaStuff.h"
#include "core/logger.h"
#include "messages/storedTextRecord.h"
#include "messages/storedTextSource.h"

namespace quillet {

// A fault here goes to the caller's guard: an empty answer would read as a message that is
// simply gone, and a caller walking the store would go on as if it had seen all there is.
std::shared_ptr<XJmessage> ZQfHash::getM(const QString& id) {
  std::shared_ptr<XJmessage> message;
  tryGetM(id, message);
  return message;
}

bool ZQfHash::tryGetM(const QString& id, std::shared_ptr<XJmessage>& message) {
  variant value;
  const bool read = tryGet(id, value);  // a read that fails is logged by the store
  message = value.as<XJmessage>();
  if (!message && read && defined(id))
    if (auto* log = theApp().theLog)
      log->log(3, QStringLiteral("ZQfHash"),
               QStringLiteral("Unreadable message: ") + logger::peerText(id));
  return read;
}

std::shared_ptr<XJmessage> ZQfHash::getMHead(const QString& id, bool* textLeftOut) {
  std::shared_ptr<XJmessage> message;
  tryGetMHead(id, message, textLeftOut);
  return message;
}

bool ZQfHash::tryGetMHead(const QString& id, std::shared_ptr<XJmessage>& message,
                          bool* textLeftOut) {
  message.reset();
  if (textLeftOut) *textLeftOut = false;
  storedMessageFile::head head;
  int fd = -1;
  if (!openMessage(id, head, fd)) return false;
  message = head.message;
  if (textLeftOut) *textLeftOut = head.textLeftOut;
  if (message && fd >= 0 && (head.textLeftOut || !head.valuesLeftOut.empty())) {
    // What was left out stays where it is: whoever stores or sends the message takes it from
    // there, through this descriptor, whatever the store does with the key meanwhile.
    auto file = std::make_shared<storedMessageBytes>();
    struct stat info;
    file->size = ::fstat(fd, &info) == 0 ? info.st_size : 0;
    file->fd.reset(fd);
    file->id = id;
    fd = -1;
    if (head.textLeftOut) {
      auto kept = std::make_shared<storedText>();
      kept->file = file;
      kept->begin = head.textBegin;
      kept->end = head.textEnd;
      message->textInStore = std::move(kept);
    }
    if (!head.valuesLeftOut.empty()) {
      auto kept = std::make_shared<storedValues>();
      kept->file = file;
      for (const auto& value : head.valuesLeftOut)
        kept->lines.push_back({value.key, value.begin, value.end});
      message->valuesInStore = std::move(kept);
    }
  }
  if (fd >= 0) ::close(fd);
  return true;
}

std::shared_ptr<const storedMessageBytes> ZQfHash::openStored(const QString& id) {
  return betaStuff::guarded(betaStuff::failWith(std::shared_ptr<const storedMessageBytes>()),
                            [&]() -> std::shared_ptr<const storedMessageBytes> {
                              int error = 0;
                              const int fd = openValue(id, error);
                              if (fd < 0) return nullptr;
                              auto file = std::make_shared<storedMessageBytes>();
                              file->fd.reset(fd);
                              file->id = id;
                              struct stat info;
                              if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) return nullptr;
                              file->size = info.st_size;
                              return file;
                            });
}

void ZQfHash::set(const QString& key, const variant& value) { trySet(key, value); }

namespace {

// A value longer than this many characters is written a piece at a time.
constexpr qsizetype kLongValue = 64 * 1024;
constexpr qsizetype kPieceCharacters = qsizetype{1} << 20;

bool writtenInPieces(const QString& key, const variant& value) {
  return value.isString() && value.toString().size() > kLongValue &&
         (key.compare(QLatin1String("text"), Qt::CaseInsensitive) == 0 ||
          storedMessageFile::valueLeftOut(key));
}

}  // namespace

QString ZQfHash::trySet(const QString& key, const variant& value) {
  if (auto message = value.as<XJmessage>(); message && storedInPieces(*message))
    return setStreamed(key, message);
  return fHash::trySet(key, value);
}

bool ZQfHash::storedInPieces(const XJmessage& message) {
  if (message.valuesAreStored()) return true;
  auto& m = const_cast<XJmessage&>(message);
  for (int32_t i = 0; i < m.order.len(); ++i) {
    const QString k = m.order.get(i).toString();
    if (writtenInPieces(k, m.get(k))) return true;
  }
  return false;
}

void ZQfHash::logNotStored(const QString& key, const QString& why) {
  if (auto* log = theApp().theLog)
    log->log(3, QStringLiteral("ZQfHash"),
             QStringLiteral("Could not store message %1: %2").arg(logger::peerText(key), why));
}

QString ZQfHash::setStreamed(const QString& key, const std::shared_ptr<XJmessage>& message) {
  QString why = QStringLiteral("unexpected error");
  // The store's own steps (making the file, putting it in place) log their failures themselves.
  bool reported = false;
  const auto logged = qScopeGuard([&] {
    if (!why.isEmpty() && !reported) logNotStored(key, why);
  });
  betaStuff::guarded(
      [&] {
        streamedLine plan;
        why = makeStreamedLine(message, plan);
        if (!why.isEmpty()) return;
        auto writer = beginStreamedSet(key, why);
        if (!writer) {
          reported = true;
          return;
        }
        why = writeStreamedLine(*writer, plan);
        if (!why.isEmpty()) return;
        why = finishStreamedSet(key, std::move(writer));
        reported = true;
      },
      QStringLiteral("ZQfHash.set:key") + key);
  return why;
}

QString ZQfHash::makeStreamedLine(const std::shared_ptr<XJmessage>& message, streamedLine& out) {
  if (!message) return QStringLiteral("its text could not be made");
  out.text = message->textInStore;
  out.values = message->valuesInStore;
  // The line around the long values, made from a copy whose values are marks.
  auto around = message->cloneMessage();
  around->textInStore.reset();
  around->valuesInStore.reset();
  // The storage form's tally judges each value by what its line takes in the file, as the
  // reading will: a mark counts as the value it stands for.
  const auto mark = [&](const QString& valueKey, part p, qint64 fileBytes) {
    around->markedValueBytes.insert(p.mark, fileBytes);
    around->set(valueKey, p.mark);
    out.parts.push_back(std::move(p));
  };
  if (const storedText* kept = out.text.get())
    mark(QStringLiteral("text"), {storedTextRecord::placeMark(), kept, nullptr, kept->file, {}},
         storedTextLineBytes(*kept));
  if (const storedValues* kept = out.values.get())
    for (const storedValues::line& line : kept->lines)
      mark(line.key, {storedTextRecord::placeMark(), nullptr, &line, kept->file, {}},
           line.end - line.begin);
  for (int32_t i = 0; i < around->order.len(); ++i) {
    const QString k = around->order.get(i).toString();
    const variant v = around->get(k);
    if (!writtenInPieces(k, v)) continue;
    const QString text = v.toString();
    mark(k, {storedTextRecord::placeMark(), nullptr, nullptr, nullptr, text},
         storedMessageFile::storedTextBytes(text));
  }
  std::optional<QString> line = SerializableStuff::trySerializeToString(variant(around));
  if (!line)
    return around->lastEncodeError.isEmpty() ? QStringLiteral("its text could not be made")
                                             : around->lastEncodeError;
  out.line = std::move(*line);
  if (!findMarks(out.line, out.parts)) return QStringLiteral("its text could not be made");
  std::sort(out.parts.begin(), out.parts.end(),
            [](const part& a, const part& b) { return a.at < b.at; });
  return {};
}

QString ZQfHash::writeStreamedLine(atomicWriter::streamedReplace& writer, const streamedLine& plan,
                                   const std::atomic<bool>* cancelled) {
  qsizetype from = 0;
  for (const part& p : plan.parts) {
    if (cancelled && cancelled->load()) return QStringLiteral("cancelled");
    QByteArray before = QStringView(plan.line).mid(from, p.at - from).toUtf8();
    from = p.at + p.mark.size();
    // A value kept in the file is its whole line there, kind letter and all.
    if (p.line) before.chop(1);
    QString why = writer.write(before);
    if (why.isEmpty())
      why = p.text   ? writeStoredText(writer, *p.text)
            : p.line ? copyStored(writer, *p.file, p.line->begin, p.line->end)
                     : writeInPieces(writer, p.value);
    if (!why.isEmpty()) return why;
  }
  return writer.write(QStringView(plan.line).mid(from).toUtf8());
}

namespace {

// What goes before a text kept in the store and where its bytes in the file start: a CR at the
// end of what goes before and an LF at the text's start are one line break, escaped as one, so
// the LF is taken into the piece before.
void joinedAtTheStart(const storedText& kept, QString& before, qint64& from) {
  before = kept.before;
  from = kept.begin;
  if (before.endsWith(u'\r') && from < kept.end && kept.file) {
    char first = 0;
    if (kept.file->fd.readFullAt(&first, 1, from) == 1 && first == '\n') {
      before += u'\n';
      ++from;
    }
  }
}

}  // namespace

qint64 ZQfHash::storedTextLineBytes(const storedText& kept) {
  QString before;
  qint64 from = 0;
  joinedAtTheStart(kept, before, from);
  return 1 + storedTextRecord::piece(before).size() + (kept.end - from);
}

bool ZQfHash::findMarks(const QString& line, std::vector<part>& parts) {
  // One pass over the line, however many marks it holds: each starts with the same few
  // characters, and the line holds each once.
  QHash<QString, part*> byMark;
  for (part& p : parts) byMark.insert(p.mark, &p);
  const QString start = storedTextRecord::markStart();
  for (qsizetype at = line.indexOf(start); at >= 0; at = line.indexOf(start, at + 1)) {
    const qsizetype end = line.indexOf(u'\x01', at + 1);
    if (end < 0) break;
    const auto found = byMark.constFind(line.mid(at, end + 1 - at));
    if (found == byMark.cend()) continue;
    if ((*found)->at >= 0) return false;
    (*found)->at = at;
  }
  return std::none_of(parts.begin(), parts.end(), [](const part& p) { return p.at < 0; });
}

QString ZQfHash::writeStoredText(atomicWriter::streamedReplace& writer, const storedText& kept) {
  if (!kept.file) return QStringLiteral("its text could not be read");
  QString before;
  qint64 from = 0;
  joinedAtTheStart(kept, before, from);
  if (!before.isEmpty()) {
    const QString why = writer.write(storedTextRecord::piece(before));
    if (!why.isEmpty()) return why;
  }
  return copyStored(writer, *kept.file, from, kept.end);
}

QString ZQfHash::copyStored(atomicWriter::streamedReplace& writer, const storedMessageBytes& file,
                            qint64 begin, qint64 end) {
  QByteArray buffer;
  for (qint64 at = begin; at < end;) {
    const qint64 want = std::min<qint64>(qint64{1} << 20, end - at);
    buffer.resize(want);
    if (file.fd.readFullAt(buffer.data(), want, at) != want)
      return QStringLiteral("a value could not be read from message %1").arg(file.id);
    const QString why = writer.write(buffer);
    if (!why.isEmpty()) return why;
    at += want;
  }
  return {};
}

QString ZQfHash::writeInPieces(atomicWriter::streamedReplace& writer, const QString& value) {
  for (qsizetype at = 0; at < value.size();) {
    // pieceEnd gives an index into the whole value, not a length.
    const qsizetype end = textSource::pieceEnd(value, at, kPieceCharacters);
    const QString why = writer.write(storedTextRecord::piece(QStringView(value).mid(at, end - at)));
    if (!why.isEmpty()) return why;
    at = end;
  }
  return {};
}

std::unique_ptr<textSource> ZQfHash::textReader(const QString& id, QString* why) {
  storedMessageFile::head head;
  int fd = -1;
  if (!openMessage(id, head, fd) || !head.message) {
    if (fd >= 0) ::close(fd);
    if (why) *why = QStringLiteral("the message could not be read");
    return nullptr;
  }
  if (head.textLeftOut && head.textEnd > head.textBegin)
    return std::make_unique<storedTextSource>(fd, head.textBegin, head.textEnd, id);
  if (fd >= 0) ::close(fd);
  if (!head.textLeftOut)
    return std::make_unique<stringSource>(head.message->get(QStringLiteral("text")).toString());
  // A long text of a file small enough to be read whole: read whole, as its size allows.
  std::shared_ptr<XJmessage> whole;
  if (!tryGetM(id, whole) || !whole) {
    if (why) *why = QStringLiteral("the message could not be read");
    return nullptr;
  }
  return std::make_unique<stringSource>(whole->get(QStringLiteral("text")).toString());
}

bool ZQfHash::openMessage(const QString& id, storedMessageFile::head& head, int& fd) {
  fd = -1;
  return betaStuff::guarded(betaStuff::failWith(false), [&] {
    int error = 0;
    fd = openValue(id, error);
    // A file that something else removed is simply gone, as for getM.
    if (fd < 0 && error == ENOENT) return true;
    QString why;
    std::optional<headCache::identity> seen;
    if (struct stat info; fd >= 0 && ::fstat(fd, &info) == 0) {
      seen = headCache::identity{info.st_dev, info.st_ino, info.st_size, info.st_mtim.tv_sec,
                                 info.st_mtim.tv_nsec};
      // The same file as at an earlier look: what that look read of it.
      if (const headCache::entry* cached = heads_.find(id, *seen)) {
        head = cached->head;
        head.message = cached->head.message->cloneMessage();
        return true;
      }
    }
    if (fd < 0) {
      why = QString::fromLocal8Bit(std::strerror(error));
    } else if (storedMessageFile::read(fd, head, why)) {
      if (!head.message && defined(id))
        if (auto* log = theApp().theLog)
          log->log(3, QStringLiteral("ZQfHash"),
                   QStringLiteral("Unreadable message: ") + logger::peerText(id));
      if (head.message && seen) heads_.keep(id, *seen, head);
      return true;
    }
    if (auto* log = theApp().theLog)
      log->log(3, QStringLiteral("ZQfHash"),
               QStringLiteral("Could not read message %1: %2").arg(logger::peerText(id), why));
    return false;
  });
}

const ZQfHash::headCache::entry* ZQfHash::headCache::find(const QString& key,
                                                          const identity& file) const {
  for (const entry& e : entries)
    if (e.file == file && e.key.compare(key, Qt::CaseInsensitive) == 0) return &e;
  return nullptr;
}

void ZQfHash::headCache::keep(const QString& key, const identity& file,
                              const storedMessageFile::head& head) {
  std::erase_if(entries, [&](const entry& e) {
    if (e.key.compare(key, Qt::CaseInsensitive) != 0) return false;
    bytes -= e.head.heldBytes;
    return true;
  });
  if (head.heldBytes > kCachedBytes) return;
  while (!entries.empty() && (entries.size() >= kCached || bytes + head.heldBytes > kCachedBytes)) {
    bytes -= entries.front().head.heldBytes;
    entries.pop_front();
  }
  bytes += head.heldBytes;
  entries.push_back({key, file, head});
  entries.back().head.message = head.message->cloneMessage();
}

}  // namespace quillet
