// The suggestion side of the engine: candidates from the dictionary buckets of a word's near
// letters, rated by how many letters they have in place, swapped or shifted a little.
#include <array>

#include "spelling/SpellerCorrectionEngine.h"
#include "spelling/SpellerStuff.h"

namespace quillet {

namespace {

// Near letters by first letter; any other first character is its own near letter.
constexpr std::array<std::pair<char, const char*>, 15> kNearLetters = {{{'a', "AEIOU"},
                                                                        {'c', "CS"},
                                                                        {'d', "DT"},
                                                                        {'e', "EAIOU"},
                                                                        {'f', "FP"},
                                                                        {'h', "HW"},
                                                                        {'i', "IAEOU"},
                                                                        {'k', "KCQ"},
                                                                        {'n', "NGKP"},
                                                                        {'o', "OAEIU"},
                                                                        {'r', "RW"},
                                                                        {'s', "SCP"},
                                                                        {'t', "TD"},
                                                                        {'u', "UAEIO"},
                                                                        {'z', "ZX"}}};

// 1 for a to z, ignoring case, ...; 0 for any other character.
int32_t letterNumber(QChar c) {
  // The number also serves as the letter's place in the word list's letter index.
  const char16_t u = c.toLower().unicode();
  return (u >= u'a' && u <= u'z') ? int32_t(u - u'a' + 1) : 0;
}

// Setting bit 0x20 turns S into s, so both cases pass with one comparison.
bool endsInS(QByteArrayView word) { return !word.isEmpty() && (word.back() | 0x20) == 's'; }

}  // namespace

QString SpellerCorrectionEngine::getRange(QStringView word) {
  if (word.isEmpty()) return {};
  const QChar first = word.front().toLower();
  for (const auto& [letter, near] : kNearLetters)
    if (first == QLatin1Char(letter)) return QString::fromLatin1(near);
  // The letter is returned in the case it came in, which does no harm because letterNumber ignores
  // case.
  return QString(word.front());
}

QString SpellerCorrectionEngine::spellCheck(const QString& word) {
  ++searches;
  QStringList metWords, otherWords;
  std::vector<int32_t> metScores, otherScores;
  // The scoring compares exact character codes with lower-cased dictionary words, so the word must
  // be in lower case from here on.
  getSuggestions(word.toLower(), metWords, otherWords, metScores, otherScores);
  weedLists(metWords, otherWords, metScores, otherScores);
  return (metWords + otherWords).join(QLatin1Char(','));
}

void SpellerCorrectionEngine::getSuggestions(const QString& word, QStringList& metWords,
                                             QStringList& otherWords,
                                             std::vector<int32_t>& metScores,
                                             std::vector<int32_t>& otherScores) {
  // The flags belong to the engine and not to the lists, so each search must reset them; left
  // false, they would make addToList treat the new, empty lists as full and insert nothing.
  metListNotFilled = nonMetListNotFilled = true;
  int32_t metThreshold = 0, otherThreshold = 0;
  const int32_t W = int32_t(word.size());
  if (W == 0) return;
  const QString near = getRange(word);
  const QString key = metaphone(word);
  const bool wordEndsInS = word.back().toLower() == QLatin1Char('s');
  // Character i goes to place i + 1, leaving a 0 before the word and two after it for the scoring
  // to look at.
  std::vector<int32_t> w(size_t(W) + 3, 0);
  for (int32_t i = 0; i < W; ++i) w[size_t(i) + 1] = word.at(i).unicode();

  const spellerWordList& list = SpellerStuff::gWordList();
  const std::vector<int32_t>& index = list.letterIndex();
  for (QChar letter : near) {
    const size_t L = size_t(letterNumber(letter));
    if (L + 1 >= index.size()) continue;  // a letter past a short index has no bucket
    for (int32_t j = index[L]; index[L + 1] >= j; ++j) {
      const QByteArrayView candidate = list.word(j);
      // The cheap tests come before the scoring. A word ending in s is matched only with words
      // ending in s, and a word of 5 characters only with candidates of 2 to 8 bytes.
      if (endsInS(candidate) != wordEndsInS) continue;
      if (std::abs(int32_t(candidate.size()) - W) > 3) continue;
      const int32_t score = newDistance(candidate, w, W);
      if (score < 30) continue;
      // The key is worked out only for a score that beats the phonetic threshold. A candidate that
      // sounds alike but does not beat it can still enter the other list.
      if (score > metThreshold && metaphone(QString::fromUtf8(candidate)) == key) {
        metThreshold = addtoMetList(list.wordString(j), score, metWords, metScores);
      } else if (score > otherThreshold) {
        otherThreshold = addToNonMetList(list.wordString(j), score, otherWords, otherScores);
      }
    }
  }
}

// Walks both words in step, i in the misspelled word and j in the dictionary word, adding points
// for a letter in place or up to two places off. For "teh" against "the", t gives 50 and the
// swapped pair 90, so the score is 140 / 3 = 46.
int32_t SpellerCorrectionEngine::newDistance(QByteArrayView dictionaryWord,
                                             const std::vector<int32_t>& w, int32_t W) {
  if (W <= 0) return 0;
  const int32_t M = int32_t(dictionaryWord.size());
  // e(0) and everything past e(M) hold 0; the rules look up to three places ahead.
  std::array<int32_t, 72> small{};
  std::vector<int32_t> large;
  int32_t* e = small.data();
  // Places 0 to M + 3 are needed, so words of up to 68 bytes fit the array and only longer ones
  // allocate.
  if (size_t(M) + 4 > small.size()) {
    large.assign(size_t(M) + 4, 0);
    e = large.data();
  }
  for (int32_t k = 0; k < M; ++k) {
    const char c = dictionaryWord[k];
    // The cast keeps bytes above 127 positive. Each UTF-8 byte takes a place of its own, so an
    // accented letter fills two.
    e[k + 1] = (c >= 'A' && c <= 'Z') ? c - 'A' + 'a' : uint8_t(c);
  }
  // w holds W + 3 codes; positions past it read as 0.
  auto at = [&w](int32_t i) { return i >= 0 && size_t(i) < w.size() ? w[size_t(i)] : 0; };
  auto en = [e, M](int32_t j) { return j >= 0 && j <= M + 3 ? e[j] : 0; };
  int32_t i = 0, j = 0, total = 0;
  while (i < W && j < M) {
    ++i;
    ++j;
    if (at(i) == en(j)) {
      total += 50;
      // Cleared so that a later look back cannot match the same letter again.
      e[j] = 0;
    } else if (at(i) == en(j + 1)) {
      if (at(i + 1) == en(j)) {
        total += 90;  // a swapped pair
        // Both words move on past the second letter of the pair, so the 90 points stand for two
        // letters, a little less than the 100 of two in place.
        ++i;
        ++j;
      } else if (j + 1 <= M) {
        // The zeros past both ends match too: for "ct" against "cat", c gives 50 and t, the last
        // letter of both, 40, so the score is 90 / 2 = 45.
        if (at(i + 1) == en(j + 2)) {
          total += 40;  // the dictionary word has one letter more here
          ++j;
        } else {
          total += 10;
        }
      }
    } else if (at(i) == en(j - 1)) {
      if (at(i + 1) == en(j)) {
        total += 40;  // the misspelled word has one letter more here
        // The next step raises j again and so meets the same dictionary letter. In "appple"
        // against "apple" this happens at the l: 150 + 40 + 50 = 240, and 240 / 6 = 40.
        --j;
      } else {
        total += 10;
      }
    } else if (j + 1 <= M) {
      if (at(i) == en(j + 2) && j + 2 <= M) {
        if (at(i + 1) == en(j + 3)) {
          total += 30;
          j += 2;
        } else {
          total += 5;
        }
      }
    } else if (j > 2 && at(i) == en(j - 2)) {
      if (at(i + 1) == en(j - 1)) {
        total += 30;
        j -= 2;
      } else {
        total += 5;
      }
    }
  }
  // Divided by the misspelled word's length alone, so dictionary letters left over at the end cost
  // nothing: "app" against "apple" scores 150 / 3 = 50.
  return total / W;
}

// Only the dictionary word is put in lower case here; the misspelled word must already be.
int32_t SpellerCorrectionEngine::newDistance(QStringView dictionaryWord, QStringView misspelled) {
  const int32_t W = int32_t(misspelled.size());
  std::vector<int32_t> w(size_t(W) + 3, 0);
  for (int32_t i = 0; i < W; ++i) w[size_t(i) + 1] = misspelled[i].unicode();
  return newDistance(QByteArrayView(dictionaryWord.toString().toLower().toUtf8()), w, W);
}

int32_t SpellerCorrectionEngine::addtoMetList(const QString& candidate, int32_t score,
                                              QStringList& words, std::vector<int32_t>& scores) {
  return addToList(metListNotFilled, candidate, score, words, scores);
}

int32_t SpellerCorrectionEngine::addToNonMetList(const QString& candidate, int32_t score,
                                                 QStringList& words, std::vector<int32_t>& scores) {
  return addToList(nonMetListNotFilled, candidate, score, words, scores);
}

int32_t SpellerCorrectionEngine::addToList(bool& notFilled, const QString& candidate, int32_t score,
                                           QStringList& words, std::vector<int32_t>& scores) {
  // Scores run from high to low, and an equal score goes behind those already there, so the
  // candidate found first keeps its place. With 48, 45, 40 in a full list, a new 45 lands third,
  // the 40 drops out and 45 is returned.
  size_t at = 0;
  while (at < scores.size() && scores[at] >= score) ++at;
  if (notFilled) {
    // The size is read before the insertion, so 2 means that this candidate is the third. This
    // call still returns 0; the next one returns the lowest score.
    if (scores.size() == 2) notFilled = false;
    words.insert(qsizetype(at), candidate);
    scores.insert(scores.begin() + qsizetype(at), score);
    return 0;
  }
  if (at < scores.size()) {
    words.insert(qsizetype(at), candidate);
    scores.insert(scores.begin() + qsizetype(at), score);
    words.resize(3);
    scores.resize(3);
  }
  return scores.size() >= 3 ? scores[2] : 0;
}

void SpellerCorrectionEngine::weedLists(QStringList& metWords, QStringList& otherWords,
                                        const std::vector<int32_t>& metScores,
                                        const std::vector<int32_t>& otherScores) {
  auto weed = [](QStringList& words, const std::vector<int32_t>& scores) {
    for (size_t k = 1; k < scores.size() && qsizetype(k) < words.size(); ++k) {
      // The scores fall from the front, so everything after the first one too low goes as well:
      // with 48, 44, 42 the limit is 43 and two words stay. The best word itself is never dropped.
      if (scores[k] < scores[0] - 5) {
        words.resize(qsizetype(k));
        return;
      }
    }
  };
  weed(metWords, metScores);
  weed(otherWords, otherScores);
}

}  // namespace quillet
