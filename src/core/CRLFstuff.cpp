#include "core/CRLFstuff.h"

#include <algorithm>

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
  const QChar* in = text.data();
  const qsizetype n = text.size();
  // Runs without a backslash are copied whole; the search for the next one is vectorised.
  qsizetype i = text.indexOf(u'\\');
  if (i < 0) return text.toString();
  QString out(n, Qt::Uninitialized);
  QChar* o = out.data();
  std::copy(in, in + i, o);
  o += i;
  while (i < n) {
    // in[i] is a backslash.
    if (i + 1 < n && in[i + 1] == u'\\') {
      *o++ = u'\\';
      i += 2;
    } else if (i + 1 < n && in[i + 1] == u'n') {
      *o++ = u'\r';
      *o++ = u'\n';
      i += 2;
    } else {
      *o++ = u'\\';
      ++i;
    }
    qsizetype next = text.indexOf(u'\\', i);
    if (next < 0) next = n;
    o = std::copy(in + i, in + next, o);
    i = next;
  }
  out.truncate(o - out.constData());
  return out;
}

}  // namespace quillet::CRLFstuff
