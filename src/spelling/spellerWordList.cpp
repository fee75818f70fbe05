#include "spelling/spellerWordList.h"

#include <QFile>
#include <QtEndian>

#ifdef __SSE2__
#include <emmintrin.h>
#endif
#include <algorithm>
#include <cstring>

namespace quillet {

namespace {

char lowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

// `a` in lower case against `lowered`, lexicographically by unsigned byte, a prefix first.
int compareLowered(QByteArrayView a, QByteArrayView lowered) {
  const qsizetype n = std::min(a.size(), lowered.size());
  for (qsizetype i = 0; i < n; ++i) {
    const uint8_t x = uint8_t(lowerAscii(a[i])), y = uint8_t(lowered[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() < lowered.size() ? -1 : (a.size() > lowered.size() ? 1 : 0);
}

// The first eight bytes of `length` at `p` (of which `available` may be read) in lower case,
// big-endian, padded with zeros.
uint64_t prefixOf(const char* p, qsizetype available, qsizetype length) {
  if (length <= 0) return 0;
  uint64_t x = 0;
  if (available >= 8) {
    std::memcpy(&x, p, 8);
    x = qFromBigEndian(x);
  } else {
    for (qsizetype i = 0; i < available; ++i) x |= uint64_t(uint8_t(p[i])) << (8 * (7 - i));
  }
  if (length < 8) x &= ~uint64_t(0) << (8 * (8 - length));
  // Each byte from A to Z gains the bit that makes it lower case.
  constexpr uint64_t ones = 0x0101010101010101ULL;
  const uint64_t low7 = x & (0x7f * ones);
  const uint64_t fromA = low7 + (0x80 - 'A') * ones;
  const uint64_t pastZ = low7 + (0x80 - 'Z' - 1) * ones;
  const uint64_t upper = (fromA ^ pastZ) & ~x & (0x80 * ones);
  return x | (upper >> 2);
}

// The UTF-8 form of a word, in a buffer that needs no allocation for short ASCII words.
class wordBytes {
 public:
  // The word's UTF-8 form in `written` and the same with A to Z lowered in `lowered`.
  explicit wordBytes(QStringView word) {
    if (word.size() <= qsizetype(sizeof(small))) {
      char16_t any = 0;
      for (qsizetype i = 0; i < word.size(); ++i) {
        const char16_t u = word[i].unicode();
        any |= u;
        small[i] = char(u);
        smallLowered[i] = lowerAscii(char(u));
      }
      if (any < 0x80) {
        written = QByteArrayView(small, word.size());
        lowered = QByteArrayView(smallLowered, word.size());
        return;
      }
    }
    heap = word.toUtf8();
    heapLowered = heap;
    for (char& c : heapLowered) c = lowerAscii(c);
    written = heap;
    lowered = heapLowered;
  }
  QByteArrayView written;
  QByteArrayView lowered;

 private:
  char small[48];
  char smallLowered[48];
  QByteArray heap;
  QByteArray heapLowered;
};

}  // namespace

std::shared_ptr<const spellerWordList> spellerWordList::empty() {
  static const std::shared_ptr<const spellerWordList> none = fromText({});
  return none;
}

std::shared_ptr<const spellerWordList> spellerWordList::load(const QString& path) {
  if (path.isEmpty()) return empty();
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return empty();
  return fromText(file.readAll());
}

std::shared_ptr<const spellerWordList> spellerWordList::fromText(QByteArray contents) {
  std::shared_ptr<spellerWordList> list(new spellerWordList);
  if (!contents.isEmpty() && !contents.endsWith('\n')) contents.append('\n');
  list->text = std::move(contents);
  const char* const begin = list->text.constData();
  const qsizetype size = list->text.size();
  // Room for the most lines the text can hold: pages never written are never given memory, and
  // counting the lines first would cost a pass of its own.
  list->starts.reserve(size_t(size) / 2 + 2);
  list->starts.push_back(0);
  list->prefixes.reserve(size_t(size) / 2 + 2);
  list->prefixes.push_back(0);
  list->index = {0, 1};
  char expected = 'b';  // the next letter whose first line the index waits for
  qsizetype p = 0;      // where the current line begins
  auto lineEndsAt = [&](qsizetype lineEnd) {
    const qsizetype length =
        (lineEnd > p && begin[lineEnd - 1] == '\r') ? lineEnd - 1 - p : lineEnd - p;
    const int32_t k = int32_t(list->starts.size());
    list->starts.push_back(uint32_t(p));
    list->prefixes.push_back(prefixOf(begin + p, size - p, length));
    if (expected && length > 0 && lowerAscii(begin[p]) == expected) {
      list->index.push_back(k);
      expected = expected == 'z' ? 0 : char(expected + 1);
    }
    p = lineEnd + 1;
  };
  qsizetype at = 0;
#ifdef __SSE2__
  // Sixteen bytes at a time: a mask of the line ends among them.
  const __m128i newline = _mm_set1_epi8('\n');
  for (; at + 16 <= size; at += 16) {
    const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(begin + at));
    for (unsigned mask = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(chunk, newline))); mask;
         mask &= mask - 1)
      lineEndsAt(at + __builtin_ctz(mask));
  }
#endif
  for (; at < size; ++at)
    if (begin[at] == '\n') lineEndsAt(at);
  list->starts.push_back(uint32_t(size));
  list->index.push_back(list->length());
  list->samples.reserve(size_t(list->length()) / kBlock + 1);
  for (int32_t k = 1; k <= list->length(); k += kBlock)
    list->samples.push_back(list->prefixes[size_t(k)]);
  return list;
}

namespace {

// The first of the `n` numbers at `first` (ascending) that is not below `key`; `n` when none. The
// halving compiles to conditional moves, not branches: a dictionary search's steps go either way
// at random, and the mispredicted branches would cost more than the comparisons.
size_t firstNotBelow(const uint64_t* first, size_t n, uint64_t key) {
  if (n == 0) return 0;
  const uint64_t* base = first;
  while (n > 1) {
    const size_t half = n / 2;
    base = base[half] < key ? base + half : base;
    n -= half;
  }
  return size_t(base - first) + (*base < key);
}

}  // namespace

int32_t spellerWordList::lowerBound(QByteArrayView key, uint64_t keyPrefix) const {
  // First among the block samples (small enough to stay in the cache): the answer lies after the
  // last block that begins below the key's prefix, up to the first block that does not.
  const size_t block = firstNotBelow(samples.data(), samples.size(), keyPrefix);
  const int32_t low = block == 0 ? 1 : sampleStart(std::ptrdiff_t(block) - 1) + 1;
  const int32_t high = block == samples.size() ? length() + 1 : sampleStart(std::ptrdiff_t(block));
  int32_t k = low + int32_t(firstNotBelow(prefixes.data() + low, size_t(high - low), keyPrefix));
  // Lines that share the key's first eight bytes are told apart by the rest.
  while (k <= length() && prefixes[size_t(k)] == keyPrefix && compareLowered(word(k), key) < 0) ++k;
  return k;
}

bool spellerWordList::holds(QStringView word, bool capitalised) const {
  if (length() == 0 || word.isEmpty()) return false;
  const wordBytes bytes(word);
  const uint64_t keyPrefix =
      prefixOf(bytes.lowered.data(), bytes.lowered.size(), bytes.lowered.size());
  for (int32_t k = lowerBound(bytes.lowered, keyPrefix); k <= length(); ++k) {
    if (prefixes[size_t(k)] != keyPrefix) break;
    const QByteArrayView line = this->word(k);
    if (compareLowered(line, bytes.lowered) != 0) break;
    if (line == bytes.written || (capitalised && line == bytes.lowered)) return true;
  }
  return false;
}

}  // namespace quillet
