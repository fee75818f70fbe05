#include "core/CRLFstuff.h"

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
  const QChar* in = text.constData();
  const qsizetype n = text.size();
  QString out(n, Qt::Uninitialized);
  QChar* o = out.data();
  for (qsizetype i = 0; i < n; ++i) {
    if (in[i] == u'\\' && i + 1 < n && in[i + 1] == u'\\') {
      *o++ = u'\\';
      ++i;
    } else if (in[i] == u'\\' && i + 1 < n && in[i + 1] == u'n') {
      *o++ = u'\r';
      *o++ = u'\n';
      ++i;
    } else {
      *o++ = in[i];
    }
  }
  out.truncate(o - out.constData());
  return out;
}

}  // namespace quillet::CRLFstuff
