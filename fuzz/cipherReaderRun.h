#pragma once
// Runs a cipherReader over one stream of peer bytes, either whole or cut into pieces, and checks
// what must hold however the bytes arrive.
#include <QByteArray>
#include <QString>
#include <cstdint>

#include "fuzzSupport.h"
#include "transport/cipherFraming.h"
#include "transport/cipherReader.h"

namespace quillet::fuzzSupport {

struct readerOutcome {
  QByteArray plain;  // every plain event joined
  bool refused = false;
  QString refusal;
  bool enciphered = false;
};

// Takes events until the reader waits or refuses; a refusal must then repeat.
inline void drain(cipherReader& reader, readerOutcome& out) {
  if (out.refused) return;
  for (;;) {
    cipherReader::event e = reader.next();
    if (e.what == cipherReader::kind::wait) return;
    if (e.what == cipherReader::kind::plain) {
      FUZZ_CHECK(!e.plain.isEmpty());
      out.plain += e.plain;
      continue;
    }
    FUZZ_CHECK(!e.refusal.isEmpty());
    FUZZ_CHECK(!reader.crypter());
    out.refused = true;
    out.refusal = e.refusal;
    const cipherReader::event again = reader.next();
    FUZZ_CHECK(again.what == cipherReader::kind::refused && again.refusal == e.refusal);
    return;
  }
}

// `seed` picks the pieces: 0 gives one byte at a time, otherwise pieces of 1 to seed bytes in a
// pseudo-random order; an empty `seed` (-1) gives the stream in one append.
inline readerOutcome runReader(crypterHolder& node, const QByteArray& stream, int seed) {
  cipherReader reader(node);
  readerOutcome out;
  if (seed < 0) {
    reader.append(stream);
    drain(reader, out);
  } else {
    uint32_t state = 0x9E3779B9u ^ uint32_t(seed);
    for (qsizetype from = 0; from < stream.size();) {
      state = state * 1664525u + 1013904223u;
      const qsizetype n = seed == 0 ? 1 : 1 + qsizetype((state >> 16) % uint32_t(seed));
      reader.append(stream.mid(from, n));
      from += n;
      drain(reader, out);
    }
  }
  out.enciphered = reader.isEnciphered();
  FUZZ_CHECK(out.enciphered == bool(reader.crypter()));
  FUZZ_CHECK(out.plain.size() <= stream.size());
  return out;
}

// The same stream must give the same plain text and the same refusal however it is cut.
inline void checkSame(const readerOutcome& a, const readerOutcome& b) {
  FUZZ_CHECK(a.plain == b.plain);
  FUZZ_CHECK(a.refused == b.refused);
  FUZZ_CHECK(a.refusal == b.refusal);
  FUZZ_CHECK(a.enciphered == b.enciphered);
}

}  // namespace quillet::fuzzSupport
