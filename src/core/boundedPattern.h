#pragma once
// A regular expression for scanning text that comes from outside (message text, peer data):
// PCRE2 with caps on the work one search may do, so that no text can make a search run away.
// PCRE2's match and depth limits bound the work at one start position; because a text can offer
// a start position at nearly every character, a search also stops once it has run for
// kTimeBudgetMs. A search that reaches any cap counts as no match. Positions are QString indexes.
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
  explicit boundedPattern(const QString& pattern, bool caseless = false);
  ~boundedPattern();
  boundedPattern(const boundedPattern&) = delete;
  boundedPattern& operator=(const boundedPattern&) = delete;

  bool isValid() const { return code_ != nullptr; }
  // The first match in the part of `text` from `from` on, searched as a text of its own (so
  // "^" and "\b" see `from` as the start); positions count from `from`.
  std::optional<match> find(const QString& text, qsizetype from = 0) const;

  // Internal steps one search may take; generous for any honest text.
  static constexpr uint32_t kMatchLimit = 1'000'000;
  static constexpr uint32_t kDepthLimit = 10'000;
  static constexpr int kTimeBudgetMs = 250;

 private:
  struct compiled;
  std::unique_ptr<compiled> code_;
};

}  // namespace quillet
