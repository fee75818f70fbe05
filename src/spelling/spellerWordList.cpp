#include "spelling/spellerWordList.h"

#include <sys/mman.h>

#include <QFile>

#ifdef __SSE2__
#include <emmintrin.h>
#endif
#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>

namespace quillet {

namespace {

char lowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

// A mask that keeps the first `length` (0 to 8, clamped) of eight bytes in memory order.
uint64_t firstBytes(qsizetype length) {
  const int bits = 8 * int(std::clamp<qsizetype>(length, 0, 8));
  if (bits == 0) return 0;
  if constexpr (std::endian::native == std::endian::little)
    return ~uint64_t(0) >> (64 - bits);
  else
    return ~uint64_t(0) << (64 - bits);
}

// The eight bytes at `p` (of which `available` may be read, `length` belong to the word) with A
// to Z lowered, in memory order, the bytes past the word zero.
uint64_t loweredChunk(const char* p, qsizetype available, qsizetype length) {
  uint64_t x = 0;
  if (available >= 8) [[likely]]
    std::memcpy(&x, p, 8);
  else if (available > 0)
    std::memcpy(&x, p, size_t(available));
  x &= firstBytes(length);
  constexpr uint64_t ones = 0x0101010101010101ULL;
  const uint64_t low7 = x & (0x7f * ones);
  const uint64_t fromA = low7 + (0x80 - 'A') * ones;
  const uint64_t pastZ = low7 + (0x80 - 'Z' - 1) * ones;
  const uint64_t upper = (fromA ^ pastZ) & ~x & (0x80 * ones);
  return x | (upper >> 2);
}

// A hash of the lower-case form of the `length` bytes at `p`; the same for every spelling of a
// word in capitals or not. The first sixteen bytes are always taken, so that the words of usual
// lengths all take the same steps.
uint64_t loweredHash(const char* p, qsizetype available, qsizetype length) {
  constexpr uint64_t k = 0x9E3779B97F4A7C15ULL;
  auto mix = [](uint64_t h, uint64_t chunk) {
    h = (h ^ chunk) * k;
    return h ^ (h >> 29);
  };
  uint64_t h = mix(uint64_t(length) * k, loweredChunk(p, available, length));
  h = mix(h, available > 8 ? loweredChunk(p + 8, available - 8, length - 8) : 0);
  for (qsizetype at = 16; at < length; at += 8)
    h = mix(h, loweredChunk(p + at, available - at, length - at));
  h *= 0xBF58476D1CE4E5B9ULL;
  return h ^ (h >> 31);
}

// True when `a` and `b` have one lower-case form.
bool sameLowered(QByteArrayView a, QByteArrayView b) {
  if (a.size() != b.size()) return false;
  for (qsizetype i = 0; i < a.size(); ++i)
    if (lowerAscii(a[i]) != lowerAscii(b[i])) return false;
  return true;
}

// Writes the offset just past every line end in bytes `from` to `to` of `begin` to `out`, in
// order, which has room for two more than there are; returns how many there are.
size_t lineStartsAfterEnds(const char* begin, qsizetype from, qsizetype to, uint32_t* out) {
  uint32_t* next = out;
  qsizetype at = from;
#ifdef __SSE2__
  // Sixteen bytes at a time: a mask of the line ends among them. The first two are written
  // whether they exist or not, so the usual chunk (one or two line ends) takes no branch that
  // depends on how many it holds.
  const __m128i newline = _mm_set1_epi8('\n');
  for (; at + 16 <= to; at += 16) {
    const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(begin + at));
    unsigned mask = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(chunk, newline)));
    const int ends = std::popcount(mask);
    const uint32_t past = uint32_t(at + 1);
    next[0] = past + uint32_t(std::countr_zero(mask));
    mask &= mask - 1;
    next[1] = past + uint32_t(std::countr_zero(mask));
    for (int i = 2; i < ends; ++i) {
      mask &= mask - 1;
      next[i] = past + uint32_t(std::countr_zero(mask));
    }
    next += ends;
  }
#endif
  for (; at < to; ++at)
    if (begin[at] == '\n') *next++ = uint32_t(at + 1);
  return size_t(next - out);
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
        readable = sizeof(smallLowered);
        return;
      }
    }
    heap = word.toUtf8();
    heapLowered = heap;
    for (char& c : heapLowered) c = lowerAscii(c);
    written = heap;
    lowered = heapLowered;
    readable = lowered.size();
  }
  QByteArrayView written;
  QByteArrayView lowered;
  qsizetype readable = 0;  // bytes that may be read from lowered.data()

 private:
  char small[48];
  char smallLowered[48];
  QByteArray heap;
  QByteArray heapLowered;
};

}  // namespace

spellerWordList::spellerWordList() = default;
spellerWordList::~spellerWordList() = default;

std::shared_ptr<const spellerWordList> spellerWordList::empty() {
  static const std::shared_ptr<const spellerWordList> none = fromText({});
  return none;
}

std::shared_ptr<const spellerWordList> spellerWordList::load(const QString& path) {
  if (path.isEmpty()) return empty();
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return empty();
  const qint64 size = file.size();
  // Only a file that ends its last line can be taken as it is, without a byte added.
  if (size > 0 && size < std::numeric_limits<int32_t>::max()) {
    void* const at = ::mmap(nullptr, size_t(size), PROT_READ, MAP_PRIVATE, file.handle(), 0);
    if (at != MAP_FAILED) {
      auto mapping =
          std::shared_ptr<void>(at, [size](void* doomed) { ::munmap(doomed, size_t(size)); });
      const char* const bytes = static_cast<const char*>(at);
      if (bytes[size - 1] == '\n') {
        std::shared_ptr<spellerWordList> list =
            build(QByteArray::fromRawData(bytes, qsizetype(size)));
        list->mapped = std::move(mapping);
        return list;
      }
    }
  }
  return build(file.readAll());
}

std::shared_ptr<const spellerWordList> spellerWordList::fromText(QByteArray contents) {
  return build(std::move(contents));
}

std::shared_ptr<spellerWordList> spellerWordList::build(QByteArray contents) {
  std::shared_ptr<spellerWordList> list(new spellerWordList);
  if (!contents.isEmpty() && !contents.endsWith('\n')) contents.append('\n');
  list->text = std::move(contents);
  const char* const begin = list->text.constData();
  const qsizetype size = list->text.size();
  list->index = {0, 1};
  list->bucketBytes = {0};
  char expected = 'b';    // the next letter whose first line the index waits for
  int32_t linesDone = 0;  // lines ended before `at`
  auto found = [&](int32_t line, qsizetype offset) {
    list->index.push_back(line);
    list->bucketBytes.push_back(uint32_t(offset));
    expected = expected == 'z' ? 0 : char(expected + 1);
  };
  qsizetype at = 0;
#ifdef __SSE2__
  // Sixteen bytes at a time. The line ends are counted in byte lanes, added up every 255 chunks
  // before a lane can overflow; only the rare chunk in which a line begins with the letter the
  // index waits for is looked at closely.
  const __m128i newline = _mm_set1_epi8('\n');
  const __m128i caseBit = _mm_set1_epi8(0x20);
  const __m128i zero = _mm_setzero_si128();
  __m128i lanes = zero;
  int chunksInLanes = 0;
  auto addLanes = [&] {
    const __m128i sums = _mm_sad_epu8(lanes, zero);
    linesDone += _mm_cvtsi128_si32(sums) + _mm_cvtsi128_si32(_mm_srli_si128(sums, 8));
    lanes = zero;
    chunksInLanes = 0;
  };
  for (; at + 16 <= size; at += 16) {
    const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(begin + at));
    const __m128i isEnd = _mm_cmpeq_epi8(chunk, newline);
    if (expected) {
      // A line begins where the byte before is a line end (the text's first byte too).
      const __m128i before = at > 0
                                 ? _mm_loadu_si128(reinterpret_cast<const __m128i*>(begin + at - 1))
                                 : _mm_or_si128(_mm_slli_si128(chunk, 1), _mm_cvtsi32_si128('\n'));
      const __m128i begins = _mm_cmpeq_epi8(before, newline);
      const __m128i folded = _mm_or_si128(chunk, caseBit);
      auto hitsOf = [&](char letter) {
        return unsigned(_mm_movemask_epi8(
            _mm_and_si128(begins, _mm_cmpeq_epi8(folded, _mm_set1_epi8(letter)))));
      };
      if (hitsOf(expected)) {
        addLanes();
        const unsigned ends = unsigned(_mm_movemask_epi8(isEnd));
        unsigned taken = 0;  // positions at or before the last letter found
        for (unsigned hits; expected && (hits = hitsOf(expected) & ~taken);) {
          const int pos = std::countr_zero(hits);
          found(linesDone + std::popcount(ends & ((1u << pos) - 1)) + 1, at + pos);
          taken = (2u << pos) - 1;
        }
      }
    }
    lanes = _mm_sub_epi8(lanes, isEnd);
    if (++chunksInLanes == 255) addLanes();
  }
  addLanes();
#endif
  bool lineBegins = at == 0 || begin[at - 1] == '\n';  // a line begins at `at`
  for (; at < size; ++at) {
    if (lineBegins && expected && (begin[at] | 0x20) == expected) found(linesDone + 1, at);
    lineBegins = begin[at] == '\n';
    linesDone += lineBegins;
  }
  list->lines = linesDone;
  list->index.push_back(linesDone);
  list->bucketBytes.push_back(uint32_t(size));
  list->buckets = std::make_unique<bucket[]>(list->bucketBytes.size() - 1);
  for (size_t b = 0; b + 1 < list->bucketBytes.size(); ++b)
    list->buckets[b].firstLine = list->index[b + 1];
  list->coarse.reserve((size_t(linesDone) >> kCoarseShift) + 1);
  size_t b = 0;
  for (int32_t k = 0; k <= linesDone; k += 1 << kCoarseShift) {
    while (b + 2 < list->bucketBytes.size() && list->buckets[b + 1].firstLine <= k) ++b;
    list->coarse.push_back(uint8_t(b));
  }
  return list;
}

size_t spellerWordList::bucketOfFirst(uint8_t c) const {
  // In the checker's order what sorts before "a" stands at the head of the first bucket and what
  // sorts after "z" at the end of the last; a letter past a short index is in its last bucket.
  const size_t last = bucketBytes.size() - 2;
  if (c < 'a') return 0;
  if (c > 'z') return last;
  return std::min(size_t(c - 'a'), last);
}

const spellerWordList::bucket& spellerWordList::make(size_t b) const {
  bucket& made = buckets[b];
  const std::lock_guard<std::mutex> lock(made.making);
  if (made.ready.load(std::memory_order_relaxed)) return made;
  const char* const begin = text.constData();
  const qsizetype from = bucketBytes[b], to = bucketBytes[b + 1];
  // The load counted the bucket's lines: from its first line to the next bucket's.
  const int32_t count =
      (b + 2 < bucketBytes.size() ? buckets[b + 1].firstLine : lines + 1) - made.firstLine;
  made.starts.resize(size_t(count) + 3);
  made.starts[0] = uint32_t(from);
  made.starts.resize(1 + lineStartsAfterEnds(begin, from, to, made.starts.data() + 1));
  made.mask = std::bit_ceil(uint64_t(count) + uint64_t(count) / 2 + 8) - 1;
  made.lineBits = std::bit_width(uint32_t(count) + 1);
  made.lineMask = made.lineBits >= 32 ? ~uint32_t(0) : (uint32_t(1) << made.lineBits) - 1;
  if (made.lineBits <= 16) {
    made.narrow.assign(made.mask + 1, 0);
    made.slotMask = 0xffff;
  } else {
    made.wide.assign(made.mask + 1, 0);
  }
  uint64_t previousHash = 0;
  QByteArrayView previous;
  for (int32_t i = 0; i < count; ++i) {
    const QByteArrayView line = made.line(text, i);
    const uint64_t h = loweredHash(line.data(), text.size() - (line.data() - begin), line.size());
    // A run of one lower-case form is found by its first line.
    if (i > 0 && h == previousHash && sameLowered(line, previous)) continue;
    previousHash = h;
    previous = line;
    uint64_t slot = h & made.mask;
    while (made.slot(slot)) slot = (slot + 1) & made.mask;
    const uint32_t entry = made.tagOf(h) | uint32_t(i + 1);
    if (made.wide.empty())
      made.narrow[slot] = uint16_t(entry);
    else
      made.wide[slot] = entry;
  }
  made.ready.store(true, std::memory_order_release);
  return made;
}

void spellerWordList::prepare() const {
  for (size_t b = 0; b + 1 < bucketBytes.size(); ++b) bucketAt(b);
}

bool spellerWordList::holds(QStringView word, bool capitalised) const {
  if (length() == 0 || word.isEmpty()) return false;
  const wordBytes bytes(word);
  const qsizetype n = bytes.lowered.size();
  const bucket& lines = bucketAt(bucketOfFirst(uint8_t(bytes.lowered[0])));
  const uint64_t h = loweredHash(bytes.lowered.data(), bytes.readable, n);
  const uint32_t tag = lines.tagOf(h);
  const char* const end = text.constData() + text.size();
  // A line of the word's lower-case form, eight bytes at a time.
  auto sameForm = [&](QByteArrayView line) {
    if (line.size() != n) return false;
    for (qsizetype at = 0; at < n; at += 8)
      if (loweredChunk(line.data() + at, end - line.data() - at, n - at) !=
          loweredChunk(bytes.lowered.data() + at, bytes.readable - at, n - at))
        return false;
    return true;
  };
  auto same = [n](QByteArrayView line, QByteArrayView form) {
    return std::memcmp(line.data(), form.data(), size_t(n)) == 0;
  };
  for (uint64_t slot = h & lines.mask; lines.slot(slot); slot = (slot + 1) & lines.mask) {
    const uint32_t entry = lines.slot(slot);
    if ((entry & ~lines.lineMask) != tag) continue;
    int32_t i = int32_t(entry & lines.lineMask) - 1;
    QByteArrayView line = lines.line(text, i);
    if (!sameForm(line)) continue;
    // The run of this lower-case form, capitalised forms first.
    while (true) {
      if (same(line, bytes.written) || (capitalised && same(line, bytes.lowered))) return true;
      if (++i >= lines.count()) return false;
      line = lines.line(text, i);
      if (!sameForm(line)) return false;
    }
  }
  return false;
}

}  // namespace quillet
