/*
 * Cuts a text into words, decides which are misspelled and queues new misspellings for
 * suggestions. A scan passes each word to misspelledQuery, which answers from the remembered
 * misspellings or else asks wordVerify for the dictionary and the user's words. A new misspelling
 * enters toBeCorrected and the worker's queue together, so meeting it again does not queue it
 * twice.
 */
#include "spelling/SpellerCorrectionEngine.h"

#include "spelling/CorrectionsThread.h"
#include "spelling/SpellerStuff.h"
#include "spelling/spellerWords.h"

namespace quillet {

SpellerCorrectionEngine::SpellerCorrectionEngine(const tickClock& clock)
    : clock(clock), worker(std::make_unique<CorrectionsThread>(*this)) {}

SpellerCorrectionEngine::~SpellerCorrectionEngine() = default;

CorrectionsThread* SpellerCorrectionEngine::myCorrectionsThread() const {
  return worker->isRunning() ? worker.get() : nullptr;
}

bool SpellerCorrectionEngine::wordVerify(QStringView word) const {
  if (word.isEmpty()) return false;
  const char16_t first = word.front().unicode();
  const bool capitalised =
      first < 0x80 ? (first >= u'A' && first <= u'Z') : QChar(first) != QChar(first).toLower();
  // Most words typed are dictionary words, so the user's words are asked only for the rest. They
  // compare without regard to case, so the word and its lower-case form are the same member.
  if (SpellerStuff::gWordList().holds(word, capitalised)) return true;
  const spellerUserWords* user = SpellerStuff::gWordUser();
  return user && user->contains(word);
}

bool SpellerCorrectionEngine::misspelledQuery(QStringView word) {
  if (word.isEmpty()) return false;
  // Looked up in place: only a misspelling met for the first time is copied, to be kept.
  const QString inPlace = QString::fromRawData(word.data(), word.size());
  // A remembered misspelling skips the dictionary but not the user's words, which may have gained
  // the word since.
  if (toBeCorrected.contains(inPlace) || corrections.contains(inPlace)) {
    const spellerUserWords* user = SpellerStuff::gWordUser();
    return !(user && user->contains(word));
  }
  if (wordVerify(word)) return false;
  const QString kept = word.toString();
  toBeCorrected.insert(kept);
  worker->append(kept);
  return true;
}

int32_t SpellerCorrectionEngine::findMisspelledWords(const QString& text, int32_t start,
                                                     int32_t end, std::vector<int32_t>& ranges,
                                                     bool full) {
  // A scan begun at tick 100 goes on through tick 101 and stops at the first word end from tick
  // 102.
  const int64_t entry = clock.ticks();
  return findMisspelledWordsUntil(
      text, start, end, ranges, [this, entry, full] { return !full && clock.ticks() > entry + 1; });
}

int32_t SpellerCorrectionEngine::findMisspelledWordsUntil(const QString& text, int32_t start,
                                                          int32_t end, std::vector<int32_t>& ranges,
                                                          const std::function<bool()>& timeUp) {
  const int32_t size = int32_t(text.size());
  int32_t pos = start;
  // Resuming inside a word, or right after its last letter, goes back to its start so that it is
  // checked whole.
  if (start > 0 && start - 1 < size && spellerWords::isWordCharacter(text.at(start - 1)))
    pos = spellerWords::wordStart(text, start - 1);
  enum class state { none, inWord, betweenWords } now = state::none;
  int32_t wordStart = pos;
  while (true) {
    const bool wordChar = pos >= 0 && pos < size && spellerWords::isWordCharacter(text.at(pos));
    bool stop = false;
    // A scan that begins on a separator comes here with an empty word, which counts as correct.
    if (!wordChar && now != state::betweenWords) {
      now = state::betweenWords;
      const QStringView word = QStringView(text).mid(wordStart, pos - wordStart);
      if (misspelledQuery(word)) {
        ranges.push_back(wordStart);
        ranges.push_back(int32_t(word.size()));
      }
      stop = bool(timeUp) && timeUp();
    }
    if (wordChar && now != state::inWord) {
      now = state::inWord;
      wordStart = pos;
    }
    ++pos;
    // Position `end` itself is examined: "teh" is reported with end 3, where the separator closes
    // it, but not with end 2.
    if (pos > end || stop) break;
    // Past the text every position separates and nothing more can happen.
    if (pos > size && now == state::betweenWords) return end + 1;
  }
  return pos;
}

}  // namespace quillet
