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
// A list never changes once made, so one list may be read from any thread; it is published to the
// event loop as a whole (SpellerStuff).
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <cstdint>
#include <memory>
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

  // The number of lines loaded.
  int32_t length() const { return int32_t(starts.size()) - 2; }
  // The line at `k` (1 to length(); 0 gives the empty word).
  QByteArrayView word(int32_t k) const {
    if (k < 1 || k > length()) return {};
    const uint32_t from = starts[size_t(k)];
    uint32_t to = starts[size_t(k) + 1] - 1;  // the line's end
    if (to > from && text[to - 1] == '\r') --to;
    return QByteArrayView(text.constData() + from, qsizetype(to - from));
  }
  QString wordString(int32_t k) const { return QString::fromUtf8(word(k)); }
  // The first-letter index described above.
  const std::vector<int32_t>& letterIndex() const { return index; }

  // True when a line equals the word as written or, for a word that begins with a capital, its
  // all-lower-case form. The search moves by lower-case form and then looks through the whole
  // run of lines of that lower-case form, so every line is found as written, whatever its
  // capitals.
  bool holds(QStringView word, bool capitalised) const;

 private:
  spellerWordList() = default;
  // First position whose lower-case form is not below `key` (in lower case, with its prefix).
  int32_t lowerBound(QByteArrayView key, uint64_t keyPrefix) const;

  QByteArray text;  // the file's bytes, with a line end added after the last line when missing
  // Line k begins at starts[k] (k from 1) and ends before the line end that precedes
  // starts[k + 1]; the last entry is the size of the text.
  std::vector<uint32_t> starts;
  // The first eight bytes of each line in lower case, big-endian and padded with zeros, so that
  // most steps of the search compare one number from one small array.
  std::vector<uint64_t> prefixes;
  // The prefix of every kBlock-th line from line 1: the search's first steps.
  static constexpr int32_t kBlock = 64;
  std::vector<uint64_t> samples;
  static int32_t sampleStart(std::ptrdiff_t block) { return 1 + int32_t(block) * kBlock; }
  std::vector<int32_t> index;
};

}  // namespace quillet
