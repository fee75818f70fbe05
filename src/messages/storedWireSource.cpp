/*
 * Turns the bytes of a stored message's file into wire bytes on demand. readMore() reads a chunk,
 * take() undoes the file's escaping and finds the line ends, storageBytes() routes the bytes by
 * the current line's kind, and lineEnded() switches between key and value lines. The results
 * gather in `ready` and `bundle`, which next() hands out in that order before it reads on. Parsing
 * state lives in the members, so an escape or a line may span chunks.
 */
#include "messages/storedWireSource.h"

#include <QByteArrayView>
#include <cstring>
#include <limits>

#include "core/stringUtilities.h"
#include "messages/XJmessage.h"
#include "messages/fileItem.h"
#include "messages/storedMessageFile.h"

namespace quillet {

namespace {

constexpr qint64 kReadBytes = 256 * 1024;
// A bundle's stored value is a path.
constexpr qsizetype kMostPath = 64 * 1024;

}  // namespace

storedWireSource::storedWireSource(std::shared_ptr<const storedMessageBytes> theFile)
    : file(std::move(theFile)) {}

bool storedWireSource::fail(const QString& why) {
  if (failed.isEmpty())
    failed = QStringLiteral("the stored message %1 could not be read: %2").arg(file->id, why);
  return false;
}

bool storedWireSource::next(qsizetype most, piece& out) {
  out = piece();
  most = std::max<qsizetype>(most, 1);
  for (;;) {
    // A failure is final: later calls fail too, and wire bytes made ready before the fault in the
    // same read are not given.
    if (!failed.isEmpty()) return false;
    if (!ready.isEmpty()) {
      // The counted line before a bundle goes out before the bundle's bytes.
      if (ready.size() <= most) {
        out.text = std::exchange(ready, QByteArray());
      } else {
        out.text = ready.left(most);
        ready.remove(0, most);
      }
      return true;
    }
    if (bundle) {
      // The move leaves `bundle` null, which lets readMore() and take() go on with the pairs after
      // it at the next call.
      out.file = std::move(bundle);
      out.fileLength = std::exchange(bundleLength, 0);
      return true;
    }
    if (ended) {
      out.end = true;
      return true;
    }
    if (!readMore(most)) return false;
  }
}

bool storedWireSource::readMore(qsizetype most) {
  QByteArray chunk;
  while (ready.size() < most && !bundle && !ended) {
    if (at >= file->size) return fail(QStringLiteral("it ends before the message does"));
    const qint64 want = std::min(kReadBytes, file->size - at);
    chunk.resize(want);
    const qint64 got = file->fd.readFullAt(chunk.data(), want, at);
    if (got < 0) return fail(QString::fromLocal8Bit(std::strerror(errno)));
    if (got == 0) return fail(QStringLiteral("it ends before the message does"));
    qsizetype from = 0;
    if (!prefixRead) {
      if (got < 6 || QByteArrayView(chunk.constData(), 6).compare("oXJme.", Qt::CaseInsensitive))
        return fail(QStringLiteral("it holds no message"));
      prefixRead = true;
      from = 6;
    }
    const qsizetype used = take(chunk.constData() + from, got - from);
    if (used < 0) return false;
    // Only the bytes taken count. If a bundle falls due after 100 of 1000 bytes, `at` moves by 100
    // and the other 900 are read again once the bundle has been handed out.
    at += from + used;
  }
  return true;
}

qsizetype storedWireSource::take(const char* in, qsizetype n) {
  qsizetype i = 0;
  while (i < n && !bundle && !ended) {
    // The backslash may have been the last byte of the previous chunk. An n after it ends a line
    // of the storage form and a second backslash gives one; another byte is not consumed here but
    // handled below as ordinary input.
    if (lineEscape) {
      lineEscape = false;
      const char c = in[i];
      if (c == 'n') {
        ++i;
        if (!lineEnded()) return -1;
        continue;
      }
      if (c == '\\') {
        ++i;
        if (!storageBytes("\\", 1)) return -1;
        continue;
      }
      // A lone backslash of the file's escaping stands for itself.
      if (!storageBytes("\\", 1)) return -1;
    }
    // A CR is held until its next byte is seen: before LF it is the file's own line end, otherwise
    // it is data and goes on before that byte is looked at.
    if (pendingCR) {
      pendingCR = false;
      // The file's own line ends only after the storage form's ".".
      if (in[i] == '\n') {
        fail(QStringLiteral("it ends before the message does"));
        return -1;
      }
      if (!storageBytes("\r", 1)) return -1;
    }
    if (in[i] == '\\') {
      lineEscape = true;
      ++i;
      continue;
    }
    if (in[i] == '\r') {
      pendingCR = true;
      ++i;
      continue;
    }
    qsizetype to = i + 1;
    while (to < n && in[to] != '\\' && in[to] != '\r') ++to;
    if (!storageBytes(in + i, to - i)) return -1;
    i = to;
  }
  return i;
}

bool storedWireSource::storageBytes(const char* in, qsizetype n) {
  if (inKey) {
    if (key.size() + n > storedMessageFile::kMostKeyBytes)
      return fail(QStringLiteral("a key line is too long"));
    key.append(in, n);
    return true;
  }
  switch (form) {
    case value::plain:
      ready.append(in, n);
      break;
    case value::typed:
      escaper.feed(in, n, ready);
      break;
    case value::bundle:
      if (bundlePath.size() + n > kMostPath) return fail(QStringLiteral("a path is too long"));
      bundlePath.append(in, n);
      break;
    case value::skipped:
      break;
  }
  return true;
}

bool storedWireSource::lineEnded() {
  // Lines alternate between key and value. A plain or typed key goes out at once, but a bundle's
  // key waits for its value, because its wire line also needs the length; a skipped pair leaves no
  // bytes at all.
  if (inKey) {
    inKey = false;
    if (key == ".") {
      ready += ".\r\n";
      ended = true;
      return true;
    }
    // The forms of buildEncodedMessage.
    switch (XJmessage::wireFormOf(QString::fromUtf8(key))) {
      case XJmessage::wireForm::asStored:
        form = value::plain;
        break;
      case XJmessage::wireForm::typed:
        form = value::typed;
        break;
      case XJmessage::wireForm::bundle:
        form = value::bundle;
        break;
      case XJmessage::wireForm::notCarried:
        form = value::skipped;
        break;
    }
    if (form == value::plain || form == value::typed) ready += key + "\r\n";
    return true;
  }
  inKey = true;
  switch (form) {
    case value::plain:
      ready += "\r\n";
      break;
    case value::typed:
      // finish() comes before the CR LF so that whatever it adds still belongs to this value; the
      // fresh escaper keeps state from reaching the next typed one.
      escaper.finish(ready);
      escaper = CRLFstuff::shortEscaper();
      ready += "\r\n";
      break;
    case value::bundle: {
      // Found as the message read back from the store finds it: in the attachments folder.
      XJmessage holder;
      holder.decodeAndSet(QString::fromUtf8(key), QString::fromUtf8(bundlePath));
      bundlePath.clear();
      auto found = holder.get(QString::fromUtf8(key)).as<fileItem>();
      if (!found) return fail(QStringLiteral("its attachments are not named"));
      const int64_t length = found->length();
      // Guards the cast to int32_t below: 2147483647 bytes pass, 2147483648 fail.
      if (length > std::numeric_limits<int32_t>::max())
        return fail(QStringLiteral("attachments of 2 GiB or more cannot be sent"));
      ready += key + '.' + stringUtilities::integerToString(static_cast<int32_t>(length)).toUtf8() +
               "\r\n";
      // An empty bundle sends only its counted line; with `bundle` left null, take() goes straight
      // on to the next pair.
      if (length > 0) {
        bundle = std::move(found);
        bundleLength = length;
      }
      break;
    }
    case value::skipped:
      break;
  }
  // Cleared only after the value line, since the bundle case still needs the key; the next key
  // line is appended to this buffer and must find it empty.
  key.clear();
  return true;
}

}  // namespace quillet
