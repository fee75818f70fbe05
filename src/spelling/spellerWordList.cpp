#include "spelling/spellerWordList.h"

#include <QFile>
#include <cstring>

namespace quillet {

namespace {

char lowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

// Lexicographic by unsigned byte, a prefix first.
int compareBytes(QByteArrayView a, QByteArrayView b) {
  const qsizetype n = std::min(a.size(), b.size());
  if (const int c = n ? std::memcmp(a.data(), b.data(), size_t(n)) : 0) return c;
  return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

// The UTF-8 form of a word, in a buffer that needs no allocation for short ASCII words.
class wordBytes {
 public:
  explicit wordBytes(QStringView word, bool lowered = false) {
    if (word.size() <= qsizetype(sizeof(small))) {
      bool ascii = true;
      for (qsizetype i = 0; i < word.size() && ascii; ++i) {
        const char16_t u = word[i].unicode();
        ascii = u < 0x80;
        small[i] = lowered ? lowerAscii(char(u)) : char(u);
      }
      if (ascii) {
        view = QByteArrayView(small, word.size());
        return;
      }
    }
    heap = word.toUtf8();
    if (lowered)
      for (char& c : heap) c = lowerAscii(c);
    view = heap;
  }
  QByteArrayView view;

 private:
  char small[64];
  QByteArray heap;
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

std::shared_ptr<const spellerWordList> spellerWordList::fromText(const QByteArray& contents) {
  std::shared_ptr<spellerWordList> list(new spellerWordList);
  list->starts.reserve(size_t(95'000) + 2);
  list->starts.push_back(0);
  list->index = {0, 1};
  // Each line is kept with a NUL after it, in place of its line end.
  list->text.reserve(contents.size() + 1);
  char expected = 'b';  // the next letter whose first line the index waits for
  const char* p = contents.constData();
  const char* const end = p + contents.size();
  while (p < end) {
    const char* nl = static_cast<const char*>(std::memchr(p, '\n', size_t(end - p)));
    const char* lineEnd = nl ? nl : end;
    const char* contentEnd = (lineEnd > p && lineEnd[-1] == '\r') ? lineEnd - 1 : lineEnd;
    const int32_t k = int32_t(list->starts.size());
    list->starts.push_back(uint32_t(list->text.size()));
    list->text.append(p, contentEnd - p);
    list->text.append('\0');
    if (expected && contentEnd > p && lowerAscii(*p) == expected) {
      list->index.push_back(k);
      expected = expected == 'z' ? 0 : char(expected + 1);
    }
    p = nl ? nl + 1 : end;
  }
  list->starts.push_back(uint32_t(list->text.size()));
  list->index.push_back(list->length());
  list->lower = list->text;
  for (char& c : list->lower) c = lowerAscii(c);
  return list;
}

int32_t spellerWordList::lowerBound(QByteArrayView key) const {
  int32_t low = 1, high = length() + 1;
  while (low < high) {
    const int32_t middle = low + (high - low) / 2;
    if (compareBytes(lowerWord(middle), key) < 0)
      low = middle + 1;
    else
      high = middle;
  }
  return low;
}

bool spellerWordList::holds(QStringView lookupForm, QStringView asWritten) const {
  if (length() == 0) return false;
  const wordBytes key(lookupForm, true);
  const wordBytes form(lookupForm);
  const wordBytes written(asWritten);
  for (int32_t k = lowerBound(key.view); k <= length() && lowerWord(k) == key.view; ++k) {
    if (word(k) == form.view || word(k) == written.view) return true;
  }
  return false;
}

}  // namespace quillet
