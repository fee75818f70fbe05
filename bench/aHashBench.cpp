// Times aHash at the size of a large store cache: 100,000 keys set, read, walked by index, and
// removed in the walks callers make (every other key in index order, always the first key).
#include <QElapsedTimer>
#include <QString>
#include <cstdio>

#include "core/aHash.h"

using quillet::aHash;

namespace {

void report(const char* what, QElapsedTimer& timer) {
  std::printf("%-40s %8lld ms\n", what, static_cast<long long>(timer.restart()));
}

}  // namespace

int main() {
  constexpr int32_t kKeys = 100'000;
  aHash h;
  QElapsedTimer timer;
  timer.start();
  for (int32_t i = 0; i < kKeys; ++i) h.set(QStringLiteral("Key%1").arg(i), i);
  report("set 100,000 keys", timer);
  int64_t sum = 0;
  for (int32_t i = 0; i < kKeys; ++i) sum += h.get(QStringLiteral("KEY%1").arg(i)).toInt();
  report("get every key (other case)", timer);
  for (int32_t i = 0; i < h.len(); ++i) sum += h.nthKey(i).size();
  report("nthKey walk", timer);
  for (int32_t i = 0; i < h.len(); ++i) h.delete_(h.nthKey(i));  // every other key
  report("delete every other key in a walk", timer);
  for (int32_t i = h.len() - 1; i >= 0; i -= 2) h.delete_(h.nthKey(i));
  report("delete every other key walking back", timer);
  while (h.len() > 0) h.delete_(h.nthKey(0));
  report("delete the first key until empty", timer);
  std::printf("(checksum %lld)\n", static_cast<long long>(sum));
  return 0;
}
