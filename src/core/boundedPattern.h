#pragma once
// A regular expression for scanning text that comes from outside (message text, peer data):
// PCRE2 with caps on the work one search may do, so that no text can make a search run away.
// PCRE2's match and depth limits bound the work at one start position; because a text can offer
// a start position at nearly every character, a search also stops once it has worked for
// kTimeBudgetMs (its thread's processor time: time spent waiting for the processor on a busy
// machine does not count). A search that reaches any cap counts as no match. Positions are
// QString indexes.
#include <QString>
#include <memory>
#include <optional>

namespace quillet {

class boundedPattern {
 public:
  struct match {
    qsizetype start;
    qsizetype length;
  };

  // Compiles `pattern` (Perl syntax, ASCII \w and \b); an invalid pattern never matches.
  // A pattern `forWellFormedText` is only ever given texts without unpaired surrogates: PCRE2
  // then skips its check of the text's encoding, which reads the whole rest of the text at every
  // search and makes many searches of one long text cost its square.
  explicit boundedPattern(const QString& pattern, bool caseless = false,
                          bool forWellFormedText = false);
  ~boundedPattern();
  boundedPattern(const boundedPattern&) = delete;
  boundedPattern& operator=(const boundedPattern&) = delete;

  bool isValid() const { return code_ != nullptr; }
  // The first match in the part of `text` from `from` on, searched as a text of its own (so
  // "^" and "\b" see `from` as the start); positions count from `from`.
  std::optional<match> find(const QString& text, qsizetype from = 0) const;
  // The match that starts exactly at `from`, within the `within` characters from there, searched
  // as `find` searches.
  std::optional<match> findAt(const QString& text, qsizetype from, qsizetype within) const;

  // Internal steps one search may take; generous for any honest text.
  static constexpr uint32_t kMatchLimit = 1'000'000;
  static constexpr uint32_t kDepthLimit = 10'000;
  static constexpr int kTimeBudgetMs = 250;

 private:
  struct compiled;
  std::optional<match> search(const QString& text, qsizetype from, qsizetype length,
                              uint32_t options) const;

  std::unique_ptr<compiled> code_;
  bool wellFormed_ = false;
};

}  // namespace quillet
