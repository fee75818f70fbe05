#include "core/CRLFstuff.h"

#include <algorithm>
#include <cstring>

namespace quillet::CRLFstuff {

QString CRLFencoder(const QString& text) {
  if (text.isEmpty()) return text;
  const QChar* in = text.constData();
  const qsizetype n = text.size();
  QString out(n * 2, Qt::Uninitialized);
  QChar* o = out.data();
  for (qsizetype i = 0; i < n; ++i) {
    if (in[i] == u'\\') {
      *o++ = u'\\';
      *o++ = u'\\';
    } else if (in[i] == u'\r' && i + 1 < n && in[i + 1] == u'\n') {
      *o++ = u'\\';
      *o++ = u'n';
      ++i;
    } else {
      *o++ = in[i];
    }
  }
  out.truncate(o - out.constData());
  return out;
}

QString CRLFdecoder(const QString& text) {
  if (text.isEmpty()) return text;
  return CRLFdecoder(QStringView(text));
}

QString CRLFdecoder(QStringView text) {
  if (text.isEmpty()) return {};
  QString out = text.toString();
  out.truncate(CRLFdecodeInPlace(out.data(), out.size()));
  return out;
}

qsizetype CRLFdecodeInPlace(QChar* text, qsizetype length) {
  const QStringView in(text, length);
  // Runs without a backslash are moved whole; the search for the next one is vectorised. What
  // is written never passes what is still to be read.
  qsizetype i = in.indexOf(u'\\');
  if (i < 0) return length;
  QChar* o = text + i;
  while (i < length) {
    // text[i] is a backslash.
    if (i + 1 < length && text[i + 1] == u'\\') {
      *o++ = u'\\';
      i += 2;
    } else if (i + 1 < length && text[i + 1] == u'n') {
      *o++ = u'\r';
      *o++ = u'\n';
      i += 2;
    } else {
      *o++ = u'\\';
      ++i;
    }
    qsizetype next = in.indexOf(u'\\', i);
    if (next < 0) next = length;
    if (o != text + i) std::memmove(static_cast<void*>(o), text + i, (next - i) * sizeof(QChar));
    o += next - i;
    i = next;
  }
  return o - text;
}

}  // namespace quillet::CRLFstuff
