#pragma once
// The dictionary word list: the lines of the "dictionary" file at positions 1 to length() (position
// 0 is the empty word) with the index of the line at which each initial letter begins.
//
// The file is expected in the checker's order: by lower-case form, character by character, and
// among equal lower-case forms by the line itself, so a capitalised form stands first. Nothing is
// sorted at load time. The index is built in the same single pass, in alphabet order: entry 0 is
// 0, entry 1 is 1 (the words of A begin at the first line), entries 2 to 26 the first lines of B
// to Z, and a last entry the line count. A letter that begins no word stops the index there (the
// line count follows at once), so the buckets of that letter and the later ones are empty.
//
// Loading maps the file (reads it when it cannot be mapped) and makes that one pass over its bytes,
// and no more: the list answers at once. A mapped file is shared with every other copy of the
// program and costs no copy of its own; the dictionary is one of the program's installed files,
// which an update replaces rather than rewrites. What a search needs of a letter's lines (where
// each line begins, a hash of their lower-case forms) is made the first time that letter's lines
// are asked for, a fraction of a millisecond for the longest letter, so a start-up pays nothing for
// letters nobody types.
//
// A list never changes what it answers once made, so one list may be read from any thread; it is
// published to the event loop as a whole (SpellerStuff), and the loading worker may go on to make
// the search tables (prepare) while the event loop already checks words.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace quillet {

class spellerWordList {
 public:
  // The list of a file; an empty list when the file is missing, unreadable or empty.
  static std::shared_ptr<const spellerWordList> load(const QString& path);
  // The list of the lines of `contents` (LF or CR LF line ends; a last line without its end
  // counts).
  static std::shared_ptr<const spellerWordList> fromText(QByteArray contents);
  static std::shared_ptr<const spellerWordList> empty();
  ~spellerWordList();
  spellerWordList(const spellerWordList&) = delete;
  spellerWordList& operator=(const spellerWordList&) = delete;

  // The number of lines loaded.
  int32_t length() const { return lines; }
  // The line at `k` (1 to length(); 0 gives the empty word).
  QByteArrayView word(int32_t k) const {
    if (k < 1 || k > length()) return {};
    const bucket& lines = bucketAt(bucketOfLine(k));
    return lines.line(text, k - lines.firstLine);
  }
  QString wordString(int32_t k) const { return QString::fromUtf8(word(k)); }
  // The first-letter index described above.
  const std::vector<int32_t>& letterIndex() const { return index; }

  // True when a line equals the word as written or, for a word that begins with a capital, its
  // all-lower-case form. The search finds the first line of the word's lower-case form and then
  // looks through the whole run of lines of that form, so every line is found as written,
  // whatever its capitals.
  bool holds(QStringView word, bool capitalised) const;
  // Makes every letter's search table now rather than on first use. Safe on a worker while
  // other threads already read the list: a reader that needs a table being made waits for it.
  void prepare() const;

 private:
  // The lines of one bucket of the index: those from its entry up to the next entry (the last
  // bucket to the last line), so that every line belongs to exactly one.
  struct bucket {
    std::atomic<bool> ready{false};
    std::mutex making;
    int32_t firstLine = 1;
    // Where each line begins in the text; a last entry one past the last line's end.
    std::vector<uint32_t> starts;
    // Open addressing, a probe moving one slot on, small enough to stay in the cache: the line
    // (within the bucket, plus one) that begins each run of one lower-case form in the low
    // lineBits, the top of its hash in the bits above; 0 is a free slot. Slots are 16 bits wide
    // while the bucket's lines fit, else 32.
    std::vector<uint16_t> narrow;
    std::vector<uint32_t> wide;
    uint64_t mask = 0;
    int lineBits = 32;
    uint32_t lineMask = ~uint32_t(0);
    uint32_t slotMask = ~uint32_t(0);

    uint32_t slot(uint64_t at) const { return wide.empty() ? narrow[at] : wide[at]; }
    // The hash's top bits where a slot keeps them.
    uint32_t tagOf(uint64_t h) const {
      return lineBits >= 32 ? 0 : (uint32_t(h >> 32) << lineBits) & slotMask;
    }
    int32_t count() const { return int32_t(starts.size()) - 1; }
    QByteArrayView line(const QByteArray& text, int32_t i) const {
      const uint32_t from = starts[size_t(i)];
      uint32_t to = starts[size_t(i) + 1] - 1;  // the line's end
      if (to > from && text[to - 1] == '\r') --to;
      return QByteArrayView(text.constData() + from, qsizetype(to - from));
    }
  };
  spellerWordList();
  // The bucket, its lines' places and hash made on first use.
  const bucket& bucketAt(size_t b) const {
    const bucket& made = buckets[b];
    if (made.ready.load(std::memory_order_acquire)) [[likely]]
      return made;
    return make(b);
  }
  const bucket& make(size_t b) const;
  // The bucket that holds line k: from the bucket of the nearest line before it that the coarse
  // table knows, the last whose first line is not past k.
  size_t bucketOfLine(int32_t k) const {
    size_t b = coarse[size_t(k) >> kCoarseShift];
    const size_t count = bucketBytes.size() - 1;
    while (b + 1 < count && buckets[b + 1].firstLine <= k) ++b;
    return b;
  }
  // The bucket of the lines whose lower-case form begins with `c`.
  size_t bucketOfFirst(uint8_t c) const;

  static std::shared_ptr<spellerWordList> build(QByteArray contents);

  std::shared_ptr<void> mapped;  // the mapping of the file that `text` is, if it is one
  QByteArray text;  // the file's bytes, with a line end added after the last line when missing
  int32_t lines = 0;
  std::vector<int32_t> index;
  // Where bucket b's lines begin in the text; a last entry the size of the text.
  std::vector<uint32_t> bucketBytes;
  std::unique_ptr<bucket[]> buckets;
  // The bucket of every line whose number is a multiple of 1 << kCoarseShift.
  static constexpr int kCoarseShift = 8;
  std::vector<uint8_t> coarse;
};

}  // namespace quillet
