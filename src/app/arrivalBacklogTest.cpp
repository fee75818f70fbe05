#include <gtest/gtest.h>

#include <vector>

#include "app/arrivalBacklog.h"

namespace quillet {
namespace {

// Who is refused, by what already waits: a sender with nothing waiting is taken whatever the
// length, one with text waiting only a little more, and all senders together within their bound.
TEST(arrivalBacklogTest, WhoIsRefusedByWhatWaits) {
  constexpr qsizetype mib = 1024 * 1024;
  struct waits {
    const char* sender;
    qsizetype chars;
  };
  const struct {
    const char* name;
    std::vector<waits> before;
    const char* sender;
    qsizetype chars;
    bool taken;
  } cases[] = {
      {"nothing waits: the longest text", {}, "ann", 32 * mib, true},
      {"his long text waits: another", {{"ann", 8 * mib}}, "Ann", 8 * mib, false},
      {"his long text waits: a line", {{"ann", 8 * mib}}, "ann", 20, false},
      {"his long text waits: a colleague's", {{"ann", 8 * mib}}, "bob", 8 * mib, true},
      {"lines typed fast", std::vector<waits>(200, {"bob", 2'000}), "bob", 2'000, true},
      {"his lines up to his bound", {{"bob", mib - 100}}, "bob", 100, true},
      {"past his bound", {{"bob", mib - 100}}, "bob", 101, false},
      {"many writers fill the whole bound", std::vector<waits>(8, {"x", 8 * mib}), "bob", 20,
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    arrivalBacklog backlog;
    std::vector<std::shared_ptr<const void>> held;
    int n = 0;
    for (const waits& w : c.before)
      held.push_back(
          backlog.wait(QString::fromLatin1(w.sender) +
                           (w.sender == QStringLiteral("x") ? QString::number(n++) : QString()),
                       w.chars));
    EXPECT_EQ(backlog.refusal(QString::fromLatin1(c.sender), c.chars).isEmpty(), c.taken);
  }
}

// The count goes when the last copy of its token goes, also after the backlog itself.
TEST(arrivalBacklogTest, TextWaitsUntilTheLastCopyOfItsTokenGoes) {
  auto backlog = std::make_unique<arrivalBacklog>();
  auto token = backlog->wait("Ann", 5'000'000);
  auto copy = token;
  EXPECT_EQ(backlog->waiting("ann"), 5'000'000);
  EXPECT_FALSE(backlog->refusal("ann", 10).isEmpty());
  token.reset();
  EXPECT_EQ(backlog->total(), 5'000'000);
  copy.reset();
  EXPECT_EQ(backlog->waiting("ann"), 0);
  EXPECT_EQ(backlog->total(), 0);
  EXPECT_TRUE(backlog->refusal("ann", 10).isEmpty());
  auto outliving = backlog->wait("ann", 10);
  backlog.reset();
  outliving.reset();
}

}  // namespace
}  // namespace quillet
