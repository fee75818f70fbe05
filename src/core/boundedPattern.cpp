#include "core/boundedPattern.h"

#define PCRE2_CODE_UNIT_WIDTH 16
#include <pcre2.h>

#include <QElapsedTimer>
#include <algorithm>
#include <memory>

#include "core/threadWork.h"

namespace quillet {

namespace {

constexpr qint64 kBudgetNs = qint64{boundedPattern::kTimeBudgetMs} * 1'000'000;

// A search's budget counts its own work. On a busy machine its thread also waits for the
// processor, and a search cut short for that found nothing where it finds a match at rest: the
// busier the machine, the more links of a text went unstyled. Reading the thread's processor time
// costs a system call, the time elapsed next to nothing, and the first grows no faster than the
// second: so the processor time is read again only once the time elapsed could have used up what
// was left of the budget.
struct budget {
  QElapsedTimer elapsed;
  qint64 workAtStart = threadWork::nanoseconds();
  qint64 nextLookNs = kBudgetNs;  // elapsed, before which the budget cannot be used up
};

// Called at every start position the search tries; a non-zero result abandons the search.
int checkBudget(pcre2_callout_block*, void* data) {
  auto& b = *static_cast<budget*>(data);
  const qint64 now = b.elapsed.nsecsElapsed();
  if (now < b.nextLookNs) return 0;
  const qint64 left = kBudgetNs - (threadWork::nanoseconds() - b.workAtStart);
  if (left <= 0) return PCRE2_ERROR_CALLOUT;
  b.nextLookNs = now + left;
  return 0;
}

}  // namespace

struct boundedPattern::compiled {
  std::unique_ptr<pcre2_code, decltype(&pcre2_code_free)> code;
  std::unique_ptr<pcre2_match_context, decltype(&pcre2_match_context_free)> context;
};

boundedPattern::boundedPattern(const QString& pattern, bool caseless, bool forWellFormedText)
    : wellFormed_(forWellFormedText) {
  int error = 0;
  PCRE2_SIZE offset = 0;
  uint32_t options = PCRE2_UTF | (forWellFormedText ? 0 : PCRE2_MATCH_INVALID_UTF) |
                     (caseless ? PCRE2_CASELESS : 0);
  // Checked alone first, since wrapping could balance a stray parenthesis.
  pcre2_code* plain =
      pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.utf16()),
                    static_cast<PCRE2_SIZE>(pattern.size()), options, &error, &offset, nullptr);
  if (!plain) return;
  pcre2_code_free(plain);
  // The callout in front runs once per start position tried, whichever alternative matches.
  const QString guarded = QStringLiteral("(?C1)(?:") + pattern + u')';
  pcre2_code* code =
      pcre2_compile(reinterpret_cast<PCRE2_SPTR>(guarded.utf16()),
                    static_cast<PCRE2_SIZE>(guarded.size()), options, &error, &offset, nullptr);
  if (!code) return;
  auto made = std::make_unique<compiled>(compiled{
      {code, &pcre2_code_free}, {pcre2_match_context_create(nullptr), &pcre2_match_context_free}});
  if (!made->context) return;
  pcre2_set_match_limit(made->context.get(), kMatchLimit);
  pcre2_set_depth_limit(made->context.get(), kDepthLimit);
  code_ = std::move(made);
}

boundedPattern::~boundedPattern() = default;

std::optional<boundedPattern::match> boundedPattern::find(const QString& text,
                                                          qsizetype from) const {
  return search(text, from, text.size() - from, 0);
}

std::optional<boundedPattern::match> boundedPattern::findAt(const QString& text, qsizetype from,
                                                            qsizetype within) const {
  if (from < 0 || from > text.size()) return std::nullopt;
  return search(text, from, std::min(within, text.size() - from), PCRE2_ANCHORED);
}

std::optional<boundedPattern::match> boundedPattern::search(const QString& text, qsizetype from,
                                                            qsizetype length,
                                                            uint32_t options) const {
  if (!code_ || from < 0 || from > text.size()) return std::nullopt;
  std::unique_ptr<pcre2_match_data, decltype(&pcre2_match_data_free)> data(
      pcre2_match_data_create_from_pattern(code_->code.get(), nullptr), &pcre2_match_data_free);
  if (!data) return std::nullopt;
  std::unique_ptr<pcre2_match_context, decltype(&pcre2_match_context_free)> context(
      pcre2_match_context_copy(code_->context.get()), &pcre2_match_context_free);
  if (!context) return std::nullopt;
  budget spent;
  spent.elapsed.start();
  pcre2_set_callout(context.get(), checkBudget, &spent);
  const auto* subject = reinterpret_cast<PCRE2_SPTR>(text.utf16()) + from;
  if (wellFormed_) options |= PCRE2_NO_UTF_CHECK;
  const int rc = pcre2_match(code_->code.get(), subject, static_cast<PCRE2_SIZE>(length), 0,
                             options, data.get(), context.get());
  std::optional<match> found;
  if (rc > 0) {  // a limit hit or any other error is a negative code: no match
    const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(data.get());
    found =
        match{static_cast<qsizetype>(ovector[0]), static_cast<qsizetype>(ovector[1] - ovector[0])};
  }
  return found;
}

}  // namespace quillet
