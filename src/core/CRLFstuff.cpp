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
  // One pass over the units as they are, writing behind what is read: a text dense with
  // backslashes (a peer's "\a", say) costs no more a unit than one without.
  char16_t* t = reinterpret_cast<char16_t*>(text);
  qsizetype i = 0;
  while (i < length && t[i] != u'\\') ++i;
  qsizetype o = i;
  while (i < length) {
    const char16_t c = t[i];
    if (c != u'\\') {
      t[o++] = c;
      ++i;
    } else if (i + 1 < length && t[i + 1] == u'\\') {
      t[o++] = u'\\';
      i += 2;
    } else if (i + 1 < length && t[i + 1] == u'n') {
      t[o++] = u'\r';
      t[o++] = u'\n';
      i += 2;
    } else {
      t[o++] = u'\\';
      ++i;
    }
  }
  return o;
}

void shortEscaper::feed(const char* in, qsizetype n, QByteArray& out) {
  // What the text holds next is known once its escape is read: a backslash of the text waits
  // for it, since only then is it known whether a lone one would be read back as an escape.
  const auto textBackslashBefore = [&](bool escapes) {
    if (!backslash) return;
    out += escapes ? QByteArrayView("\\\\") : QByteArrayView("\\");
    backslash = false;
  };
  qsizetype i = 0;
  while (i < n) {
    if (escape) {
      escape = false;
      const char c = in[i++];
      if (c == '\\') {
        textBackslashBefore(true);
        backslash = true;
      } else if (c == 'n') {
        textBackslashBefore(true);
        out += "\\n";
      } else {
        // A lone backslash is the text's own; what follows it is plain.
        textBackslashBefore(true);
        backslash = true;
        textBackslashBefore(false);
        out += c;
      }
      continue;
    }
    if (in[i] == '\\') {
      escape = true;
      ++i;
      continue;
    }
    textBackslashBefore(in[i] == 'n');
    const char* slash = static_cast<const char*>(std::memchr(in + i, '\\', size_t(n - i)));
    const qsizetype to = slash ? slash - in : n;
    out.append(in + i, to - i);
    i = to;
  }
}

void shortEscaper::finish(QByteArray& out) {
  if (escape) {
    escape = false;
    if (backslash) out += "\\\\";
    backslash = true;
  }
  // A backslash at the end is read back as itself.
  if (backslash) out += '\\';
  backslash = false;
}

QByteArray shortEscapes(QByteArrayView escaped) {
  shortEscaper escaper;
  QByteArray out;
  out.reserve(escaped.size());
  escaper.feed(escaped.data(), escaped.size(), out);
  escaper.finish(out);
  return out;
}

}  // namespace quillet::CRLFstuff
