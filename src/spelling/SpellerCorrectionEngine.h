#pragma once
// The spelling engine of one speller field: whether a word is spelled correctly, the misspelled
// words of a text, the phonetic key of a word and the suggestions for a misspelling. It reads the
// dictionary and the user's words of SpellerStuff and keeps no word list of its own.
//
// Every misspelling met is remembered: first in toBeCorrected while the engine's worker
// (CorrectionsThread) works out its suggestions, then in corrections with them, for the field's
// whole life. Both are keyed by the word as written: a word's other spellings may be correct
// ("tHE" is misspelled, "the" is not), so they must not share an answer.
//
// Event-loop thread only; the engine lives as long as its field.
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "core/tickClock.h"

namespace quillet {

class CorrectionsThread;

class SpellerCorrectionEngine {
 public:
  explicit SpellerCorrectionEngine(const tickClock& clock = tickClock::monotonic());
  ~SpellerCorrectionEngine();
  SpellerCorrectionEngine(const SpellerCorrectionEngine&) = delete;
  SpellerCorrectionEngine& operator=(const SpellerCorrectionEngine&) = delete;

  // --- checking ------------------------------------------------------------------------------
  // True when the word is spelled correctly: a user word in any case, or a dictionary word as
  // written there; a word that begins with a capital also matches the dictionary's all-lower-case
  // form (so "The" and "THE" are correct, "tHE" is not).
  bool wordVerify(QStringView word) const;
  // Scans `text` from `start` (moved back to the first character of the word it falls in) up to
  // `end` (a position past the end of the text separates) and appends the offset and length of
  // every misspelled word to `ranges`. Unless `full`, it stops after the first word that ends
  // once two ticks have passed. Returns the offset at which it stopped, to resume from.
  int32_t findMisspelledWords(const QString& text, int32_t start, int32_t end,
                              std::vector<int32_t>& ranges, bool full);
  // The same, stopping after the first word that ends once `timeUp` answers true.
  int32_t findMisspelledWordsUntil(const QString& text, int32_t start, int32_t end,
                                   std::vector<int32_t>& ranges,
                                   const std::function<bool()>& timeUp);
  // True when the word is misspelled. A misspelling not met before is queued for suggestions.
  bool misspelledQuery(QStringView word);
  bool misspelledQuery(const QString& word) { return misspelledQuery(QStringView(word)); }

  // --- phonetic key --------------------------------------------------------------------------
  // Capital letters standing for how the word sounds; the empty word has the empty key.
  static QString metaphone(QStringView word);

  // --- suggestions ---------------------------------------------------------------------------
  // At most six suggestions joined with ",": up to three dictionary words that sound like the
  // word, then up to three others; the empty text when there is none.
  QString spellCheck(const QString& word);
  // Fills the two lists (best first) for a word in lower case.
  void getSuggestions(const QString& word, QStringList& metWords, QStringList& otherWords,
                      std::vector<int32_t>& metScores, std::vector<int32_t>& otherScores);
  // The letters whose dictionary buckets are searched for a word, by its first letter.
  static QString getRange(QStringView word);
  // The similarity of a dictionary word (in lower case) to the misspelled word whose character
  // codes are `w` (positions 1 to W, 0 around them): 50 for the same word, 0 for no letter in
  // common; 0 for a misspelled word of length 0.
  static int32_t newDistance(QByteArrayView dictionaryWord, const std::vector<int32_t>& w,
                             int32_t W);
  // The same for two words as text (for callers without the codes at hand).
  static int32_t newDistance(QStringView dictionaryWord, QStringView misspelled);
  // Offers a candidate to the phonetic list, or the other list; the result is the list's new
  // threshold (0 until the list holds three, then its lowest score).
  int32_t addtoMetList(const QString& candidate, int32_t score, QStringList& words,
                       std::vector<int32_t>& scores);
  int32_t addToNonMetList(const QString& candidate, int32_t score, QStringList& words,
                          std::vector<int32_t>& scores);
  // Drops from each list every entry from the first one that scores more than 5 below its best.
  static void weedLists(QStringList& metWords, QStringList& otherWords,
                        const std::vector<int32_t>& metScores,
                        const std::vector<int32_t>& otherScores);

  // Misspellings waiting for their suggestions, and those whose suggestions are known.
  QSet<QString> toBeCorrected;
  QHash<QString, QString> corrections;
  // The worker, while it runs; null when idle.
  CorrectionsThread* myCorrectionsThread() const;
  // How many suggestion searches spellCheck has run.
  int32_t searches = 0;

 private:
  static int32_t addToList(bool& notFilled, const QString& candidate, int32_t score,
                           QStringList& words, std::vector<int32_t>& scores);

  const tickClock& clock;
  std::unique_ptr<CorrectionsThread> worker;
  bool metListNotFilled = true;
  bool nonMetListNotFilled = true;
};

}  // namespace quillet
